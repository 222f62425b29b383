#include "lost/LostPartitionSearch.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/ProgressReport.h"
#include "lost/NtfsExhaustiveScan.h"
#include "lost/SectorSweep.h"
#include "platform/Utf.h"

namespace vantor {
namespace {

// The boot and folder candidates become file systems: the two analysis phases.
void AnalyseFatCandidates(SectorReader& reader, WorkerHost& host, const std::string& name, LostSearchLists& lists) {
  // Stop ends the step that runs; the next ones go on with what was found.
  host.clearStop();
  host.setProgress(0);
  host.setStepText(kLostPhase1Text);
  MatchBootCandidates(
      lists, [&](uint64_t first, uint32_t count, uint8_t* buffer) { reader.read(first, count, buffer); }, host);
  host.clearStop();
  host.setProgress(0);
  host.setStepText(kLostPhase2Text);
  InferFileSystems(lists, name, host);
  host.clearStop();
}

// Where a found file system begins on the disk: an inferred FAT one knows only
// its cluster base.
uint64_t StartOf(const FoundFileSystem& found) {
  if (found.startSector != 0) return found.startSector;
  return found.clusterBase > 0 ? static_cast<uint64_t>(found.clusterBase) : 0;
}

// The found file systems in disk order, and the candidates that name them by
// number renumbered with them.
void OrderFoundByStart(LostSearchLists& lists) {
  std::vector<size_t> order(lists.found.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return StartOf(lists.found[a]) < StartOf(lists.found[b]); });
  std::vector<int32_t> renumbered(order.size() + 1, 0);
  std::vector<FoundFileSystem> sorted;
  sorted.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    renumbered[order[i] + 1] = static_cast<int32_t>(i + 1);
    sorted.push_back(std::move(lists.found[order[i]]));
  }
  lists.found = std::move(sorted);
  const auto renumber = [&](int32_t& number) {
    if (number > 0 && static_cast<size_t>(number) < renumbered.size()) number = renumbered[static_cast<size_t>(number)];
  };
  for (FatFolderCandidate& folder : lists.folders) renumber(folder.fileSystemNumber);
  for (NtfsFolderCandidate& folder : lists.ntfs.folders) renumber(folder.fileSystemNumber);
}

}  // namespace

bool SearchLostFatFileSystems(SectorReader& reader, WorkerHost& host, const RecoveryState& state,
                              LostSearchLists& lists) {
  lists.Clear();
  host.setProgressRange(100);
  host.setProgress(0);
  host.setStepText(kLostSweepText);
  ProgressReport report;
  uint64_t cutAt = 0;
  const bool swept = SweepSectors(reader, host, state.startSector, state.endSector,
                                  [&](const uint8_t* sector, uint64_t number, uint32_t) {
                                    if (lists.boots.size() + lists.folders.size() >= kMaxLostCandidates) {
                                      cutAt = number;
                                      return false;
                                    }
                                    NoteSearchSector(ByteView(sector, kSectorSize), number, lists);
                                    report.ReportSector(host, number, state.endSector,
                                                        static_cast<uint32_t>(lists.folders.size()),
                                                        static_cast<uint32_t>(lists.boots.size()), {});
                                    return true;
                                  });
  if (!swept) return false;
  if (cutAt != 0)
    host.messageInfo(SweepCutText(cutAt, state.endSector, kMaxLostCandidates, "boot sectors and folder starts"));
  AnalyseFatCandidates(reader, host, Utf16ToUtf8(state.fileSystemName), lists);
  return true;
}

bool SearchEveryFileSystem(SectorReader& reader, WorkerHost& host, const RecoveryState& state,
                           LostSearchLists& lists) {
  lists.Clear();
  host.setProgressRange(100);
  host.setProgress(0);
  host.setStepText(kLostSweepText);
  ProgressReport report;
  uint64_t cutAt = 0;
  const bool swept = SweepSectors(
      reader, host, state.startSector, state.endSector, [&](const uint8_t* sector, uint64_t number, uint32_t inRun) {
        if (lists.boots.size() + lists.folders.size() >= kMaxLostCandidates ||
            NtfsCandidateCount(lists.ntfs) >= kMaxNtfsSearchCandidates) {
          cutAt = number;
          return false;
        }
        NoteSearchSector(ByteView(sector, kSectorSize), number, lists);
        NoteSweptNtfsSector(reader, sector, number, inRun, true, lists.ntfs);
        report.ReportSector(host, number, state.endSector,
                            static_cast<uint32_t>(lists.folders.size() + lists.ntfs.folders.size()),
                            static_cast<uint32_t>(lists.ntfs.files.size()), {});
        return true;
      });
  if (!swept) return false;
  if (cutAt != 0)
    host.messageInfo(SweepCutText(cutAt, state.endSector, kMaxLostCandidates,
                                  "boot sectors, folder starts, file records and index blocks"));
  AnalyseFatCandidates(reader, host, Utf16ToUtf8(state.fileSystemName), lists);
  AnalyseNtfsCandidates(reader, host, state, lists);
  OrderFoundByStart(lists);
  return true;
}

}  // namespace vantor

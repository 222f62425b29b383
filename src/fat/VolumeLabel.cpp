#include "fat/VolumeLabel.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/OemCodePage.h"
#include "core/Sector.h"
#include "disk/SectorReader.h"
#include "fat/FatEntries.h"

namespace vantor {
namespace {

constexpr size_t kLabelBytes = 11;
// The label entry comes first in practice; a root is not read past this.
constexpr uint32_t kRootSectorsRead = 32;

std::u16string LabelText(ByteView bytes, size_t at, uint16_t codePage) {
  std::string raw(reinterpret_cast<const char*>(bytes.data()) + at, kLabelBytes);
  while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.pop_back();
  if (raw.empty() || raw == "NO NAME") return {};
  return OemToUtf16(raw, codePage);
}

}  // namespace

std::u16string FatVolumeLabel(SectorReader& reader, ByteView boot, const VolumeGeometry& geometry, bool fat32,
                              uint16_t codePage) {
  const uint64_t perCluster = geometry.sectorsPerCluster;
  int64_t first = static_cast<int64_t>(geometry.rootStart);
  uint64_t count = geometry.rootDirSectors;
  if (fat32) {
    first = geometry.clusterBase + static_cast<int64_t>(geometry.rootStart * perCluster);
    count = perCluster;
  }
  count = std::min<uint64_t>(count, kRootSectorsRead);
  if (first > 0 && count > 0) {
    std::vector<uint8_t> root(static_cast<size_t>(count) * kSectorSize);
    reader.read(static_cast<uint64_t>(first), static_cast<uint32_t>(count), root.data());
    const ByteView entries(root.data(), root.size());
    for (size_t at = 0; at + kDirEntrySize <= entries.size(); at += kDirEntrySize) {
      const uint8_t head = entries.u8(at);
      if (head == 0x00) break;
      const uint8_t attributes = entries.u8(at + 11);
      if (head == kDeletedMark || attributes == kLongNameAttributes || (attributes & kVolumeLabelBit) == 0) continue;
      if (std::u16string label = LabelText(entries, at, codePage); !label.empty()) return label;
    }
  }
  const size_t signature = fat32 ? 66 : 38;
  if (!boot.has(signature + 5, kLabelBytes) || boot.u8(signature) != 0x29) return {};
  return LabelText(boot, signature + 5, codePage);
}

}  // namespace vantor

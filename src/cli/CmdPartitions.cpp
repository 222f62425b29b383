// vantor partitions SOURCE [--json]: the file systems that Step 2 lists, one per
// line under a header row: the tree text, then the panel's type, size, start
// sector and end sector, the volume's label and a GPT partition's name (tabs).
#include <cstdio>
#include <iostream>

#include "cli/CatalogPrint.h"
#include "cli/CliHost.h"
#include "cli/Commands.h"
#include "cli/SourceSteps.h"
#include "cli/Usage.h"
#include "partition/PartitionPanel.h"
#include "partition/PartitionTable.h"
#include "scan/VolumeLabel.h"
#include "session/Session.h"

namespace vantor::cli {

int PartitionsCommand(const Arguments& arguments) {
  const std::string usage = std::string("vantor partitions SOURCE [--json] [--ignore-cid] ") + kHostOptionsUsage;
  if (WantsHelp(arguments)) {
    std::cout << "usage: " << usage
              << "\n\nLists the file systems of SOURCE, numbered as -p N takes them: under a header row, one\n"
                 "line per file system with its name, type, size, start sector, end sector and label,\n"
                 "separated by tabs; a partition of a GUID partition table has its own name in a seventh\n"
                 "column. An entry whose boot sector does not read is \"unformatted\" or \"unknown\" with\n"
                 "its type byte. --json gives the same as an array of objects.\n"
              << kIgnoreCidHelp;
    return kExitOk;
  }
  Arguments args = arguments;
  HostOptions options;
  if (std::string problem = TakeHostOptions(args, options); !problem.empty()) return UsageError(usage, problem);
  const bool ignoreCid = TakeFlag(args, "--ignore-cid");
  const bool json = TakeFlag(args, "--json");
  if (std::string problem = UnknownOption(args); !problem.empty()) return UsageError(usage, problem);
  if (args.size() != 1) return UsageError(usage, "partitions takes exactly one SOURCE");
  Session session;
  session.reader.virtualDisk.setIgnoreParentCid(ignoreCid);
  CliHost host(options);
  session.setHost(&host);
  if (StepResult opened = OpenSource(session, args[0]); !opened.ok) return Failure(opened.message);
  if (ListPartitions(session, session.partitions) == 0) return Failure(NothingListedText(args[0]));
  std::string out = json ? "[" : "Partition\tType\tSize\tStart\tEnd\tLabel\tName\n";
  for (size_t i = 0; i < session.partitions.size(); ++i) {
    const PartitionEntry& entry = session.partitions[i];
    const PartitionPanel panel = PanelValues(entry);
    const std::string label = VolumeLabelOf(session.reader, entry, session.state.oemCodePage);
    if (json) {
      out += std::string(i == 0 ? "\n" : ",\n") + "{\"number\":" + std::to_string(i + 1) +
             ",\"text\":" + JsonString(entry.treeText) + ",\"type\":" + JsonString(panel.partitionType) +
             ",\"size\":" + JsonString(panel.partitionSize) + ",\"start\":" + std::to_string(entry.startSector) +
             ",\"end\":" + std::to_string(entry.endSector) + ",\"label\":" + JsonString(label) +
             ",\"name\":" + JsonString(entry.tableName) + "}";
    } else {
      out += entry.treeText + '\t' + panel.partitionType + '\t' + panel.partitionSize + '\t' + panel.startSector +
             '\t' + panel.endSector + '\t' + Printable(label);
      if (!entry.tableName.empty()) out += '\t' + Printable(entry.tableName);
      out += '\n';
    }
  }
  if (json) out += "\n]\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? kExitOk : Failure("cannot write to standard output");
}

}  // namespace vantor::cli

#include "scan/VolumeLabel.h"

#include "core/FileSystemKind.h"
#include "disk/SectorReader.h"
#include "fat/VolumeLabel.h"
#include "ntfs/VolumeName.h"
#include "partition/BootValues.h"
#include "platform/Utf.h"

namespace vantor {

std::string VolumeLabelOf(SectorReader& reader, const PartitionEntry& entry, uint16_t codePage) {
  const FileSystemKind kind = FileSystemKindOf(Utf8ToUtf16(entry.fileSystemName));
  VolumeGeometry geometry;
  if (kind == FileSystemKind::kNtfs)
    return ProbeNtfsBoot(reader, entry.startSector, entry.endSector, geometry, nullptr) == 1
               ? Utf16ToUtf8(NtfsVolumeName(reader, geometry))
               : std::string();
  if (!IsFat(kind) || ProbeFatBoot(reader, entry.startSector, kind, geometry) != 1) return {};
  SectorBytes boot = reader.readOne(entry.startSector);
  return Utf16ToUtf8(FatVolumeLabel(reader, ByteView(boot.data(), boot.size()), geometry,
                                    kind == FileSystemKind::kFat32, codePage));
}

}  // namespace vantor

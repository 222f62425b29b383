// The label of a listed volume, read by the file system its entry names.
#pragma once

#include <cstdint>
#include <string>

#include "partition/PartitionEntry.h"

namespace vantor {

class SectorReader;

// FAT: the root's label entry, else the boot sector's; NTFS: $Volume's name.
// UTF-8; empty when the volume has none, its boot sector does not read, or its
// entry names no FAT or NTFS.
std::string VolumeLabelOf(SectorReader& reader, const PartitionEntry& entry, uint16_t codePage);

}  // namespace vantor

// The label of a FAT volume: the volume-label entry of its root folder (what
// Windows shows and changes), else the 11 bytes its boot sector keeps (at 43,
// at 71 on FAT32, when the extended boot signature 0x29 stands before them).
#pragma once

#include <string>

#include "core/ByteView.h"
#include "core/RecoveryState.h"

namespace vantor {

class SectorReader;

// The label of the volume of `geometry` whose boot sector is `boot`, trailing
// spaces dropped, short names decoded with `codePage`; empty when it has none
// ("NO NAME" is what formatters write for none).
std::u16string FatVolumeLabel(SectorReader& reader, ByteView boot, const VolumeGeometry& geometry, bool fat32,
                              uint16_t codePage);

}  // namespace vantor

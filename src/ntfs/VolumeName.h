// The name of an NTFS volume: the $VOLUME_NAME attribute (0x60, UTF-16, resident)
// of $Volume, record 3 of the MFT, which lies whole in the MFT's first run.
#pragma once

#include <string>

#include "core/RecoveryState.h"

namespace vantor {

class SectorReader;

// The name of the volume of `geometry` (its MFT sector and record size known);
// empty when it has none or its record cannot be read.
std::u16string NtfsVolumeName(SectorReader& reader, const VolumeGeometry& geometry);

}  // namespace vantor

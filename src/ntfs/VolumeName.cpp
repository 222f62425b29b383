#include "ntfs/VolumeName.h"

#include <algorithm>
#include <vector>

#include "core/ByteView.h"
#include "core/Sector.h"
#include "ntfs/MftReading.h"
#include "ntfs/NtfsRecord.h"

namespace vantor {
namespace {

constexpr uint32_t kVolumeRecord = 3;
constexpr uint32_t kVolumeNameAttribute = 0x60;

}  // namespace

std::u16string NtfsVolumeName(SectorReader& reader, const VolumeGeometry& geometry) {
  const uint32_t recordSectors = geometry.sectorsPerMftRecord;
  if (geometry.mftSector == 0 || recordSectors == 0) return {};
  std::vector<uint8_t> buffer(kMaxMftRecordBytes);
  if (!ReadRecordAt(reader, geometry.mftSector + kVolumeRecord * recordSectors, recordSectors, buffer.data()))
    return {};
  const ByteView record(buffer.data(), std::min<size_t>(buffer.size(), size_t{recordSectors} * kSectorSize));
  std::u16string name;
  ForEachAttribute(record, [&](const AttributeHeader& attribute) {
    if (attribute.type != kVolumeNameAttribute || !attribute.resident()) return true;
    const size_t length = record.le32(attribute.offset + 16);
    const size_t at = attribute.offset + record.le16(attribute.offset + 20);
    if (!record.has(at, length)) return false;
    for (size_t i = 0; i + 1 < length; i += 2) name.push_back(static_cast<char16_t>(record.le16(at + i)));
    return false;
  });
  return name;
}

}  // namespace vantor

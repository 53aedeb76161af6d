#pragma once

#include <cstdint>

// Numbers of the NTFS on-disk format that the master file table reader relies on.
namespace sorvane::mft::ntfs {

// The update sequence protects every 512-byte stride of a multi-sector
// structure, whatever the sector size of the disk.
constexpr std::uint32_t kFixupStride = 512;

// File record segment header.
constexpr std::size_t kRecordUsaOffset = 0x04;
constexpr std::size_t kRecordUsaCount = 0x06;
constexpr std::size_t kRecordSequence = 0x10;
constexpr std::size_t kRecordFirstAttribute = 0x14;
constexpr std::size_t kRecordFlags = 0x16;
constexpr std::size_t kRecordBytesInUse = 0x18;
constexpr std::size_t kRecordBytesAllocated = 0x1C;
constexpr std::size_t kRecordBaseReference = 0x20;
constexpr std::size_t kRecordHeaderMinimum = 0x2A;
constexpr std::uint16_t kRecordInUse = 0x0001;
constexpr std::uint16_t kRecordIsDirectory = 0x0002;

// Attribute record header.
constexpr std::size_t kAttrType = 0x00;
constexpr std::size_t kAttrLength = 0x04;
constexpr std::size_t kAttrNonResident = 0x08;
constexpr std::size_t kAttrNameLength = 0x09;
constexpr std::size_t kAttrNameOffset = 0x0A;
constexpr std::size_t kAttrFlags = 0x0C;
constexpr std::size_t kAttrId = 0x0E;
constexpr std::size_t kAttrResidentHeader = 0x18;
constexpr std::size_t kAttrValueLength = 0x10;
constexpr std::size_t kAttrValueOffset = 0x14;
constexpr std::size_t kAttrNonResidentHeader = 0x40;
constexpr std::size_t kAttrCompressedHeader = 0x48;
constexpr std::size_t kAttrLowestVcn = 0x10;
constexpr std::size_t kAttrHighestVcn = 0x18;
constexpr std::size_t kAttrRunsOffset = 0x20;
constexpr std::size_t kAttrAllocatedSize = 0x28;
constexpr std::size_t kAttrDataSize = 0x30;
constexpr std::size_t kAttrInitializedSize = 0x38;
constexpr std::size_t kAttrCompressedSize = 0x40;
constexpr std::uint16_t kAttrCompressionMask = 0x00FF;
constexpr std::uint16_t kAttrSparse = 0x8000;

constexpr std::uint32_t kStandardInformation = 0x10;
constexpr std::uint32_t kAttributeList = 0x20;
constexpr std::uint32_t kFileName = 0x30;
constexpr std::uint32_t kData = 0x80;
constexpr std::uint32_t kIndexAllocation = 0xA0;
constexpr std::uint32_t kReparsePoint = 0xC0;
constexpr std::uint32_t kEndOfAttributes = 0xFFFFFFFF;

// $STANDARD_INFORMATION value.
constexpr std::size_t kSiModified = 0x08;
constexpr std::size_t kSiAttributes = 0x20;
constexpr std::size_t kSiMinimum = 0x24;

// $FILE_NAME value.
constexpr std::size_t kFnParent = 0x00;
constexpr std::size_t kFnNameLength = 0x40;
constexpr std::size_t kFnNamespace = 0x41;
constexpr std::size_t kFnName = 0x42;
constexpr std::uint8_t kNamespaceDos = 2;

// $ATTRIBUTE_LIST entry.
constexpr std::size_t kAlType = 0x00;
constexpr std::size_t kAlLength = 0x04;
constexpr std::size_t kAlNameLength = 0x06;
constexpr std::size_t kAlNameOffset = 0x07;
constexpr std::size_t kAlLowestVcn = 0x08;
constexpr std::size_t kAlReference = 0x10;
constexpr std::size_t kAlId = 0x18;
constexpr std::size_t kAlMinimum = 0x1A;

// Windows file attribute bits as the system reports them.
constexpr std::uint32_t kFileAttributeDirectory = 0x10;
constexpr std::uint32_t kFileAttributeReparsePoint = 0x400;

// Records with fixed meanings.
constexpr std::uint64_t kMftRecord = 0;
constexpr std::uint64_t kRootRecord = 5;
constexpr std::uint64_t kFirstUserRecord = 16;  // below: the volume's own files, never listed

// A file reference: the record number in the low 48 bits, the record's
// sequence number (which changes each time the record is reused) above.
constexpr std::uint64_t record_of(std::uint64_t reference) { return reference & 0x0000FFFFFFFFFFFFull; }
constexpr std::uint16_t sequence_of(std::uint64_t reference) { return static_cast<std::uint16_t>(reference >> 48); }

}  // namespace sorvane::mft::ntfs

/*
 * Finds the OpenPGP keyblocks of a keybox by hopping from blob to blob, looking at no more than
 * the first 16 bytes of each. ScanKeyboxSome does the work and keeps its progress in the caller's
 * scan and pos, which go back in unchanged to continue; ScanKeybox runs it to the end.
 */
#include "openpgp/keybox.h"

#include <algorithm>
#include <cstring>

namespace wx {

namespace {

constexpr uint8_t HeaderBlob = 1, OpenPgpBlob = 2;
constexpr uint64_t HeaderFields = 12;   // length, type, version, flags, magic
constexpr uint64_t OpenPgpFields = 16;  // ... the keyblock's offset and length

uint32_t BE32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

bool IsKeybox(ByteReader& file) {
  // Read raises an error when the file is too short, so the size is tested first.
  if (file.Size() < HeaderFields) return false;
  uint8_t head[HeaderFields];
  file.Seek(0);
  file.Read(head, sizeof head);
  file.Seek(0);
  return BE32(head) >= HeaderFields && head[4] == HeaderBlob &&
         std::memcmp(head + 8, "KBXf", 4) == 0;
}

bool IsKeyboxFile(const std::string& fileName) {
  ByteReader file;
  return file.Open(fileName) && IsKeybox(file);
}

bool ScanKeyboxSome(ByteReader& file, KeyboxScan& scan, uint64_t& pos, size_t blobs) {
  const uint64_t size = file.Size();
  for (size_t b = 0; b < blobs; ++b) {
    if (scan.Damaged || pos >= size) return true;
    uint8_t head[OpenPgpFields];
    const uint64_t left = size - pos;
    file.Seek(pos);
    const size_t got =
        file.ReadSome(head, static_cast<size_t>(std::min<uint64_t>(left, sizeof head)));
    const uint64_t length = got >= 5 ? BE32(head) : 0;
    // The lower bound also keeps the scan moving: a length of zero would leave pos where it is.
    if (got < 5 || length < 5 || length > left) {
      scan.Damaged = true;
      scan.DamagedAt = pos;
      return true;
    }
    if (head[4] == OpenPgpBlob) {
      if (length < OpenPgpFields) {
        scan.Damaged = true;
        scan.DamagedAt = pos;
        return true;
      }
      // For a blob of 100 bytes at 1000, offset 40 and count 60 give the span 1040 to 1100, while
      // a count of 61 is skipped. Testing offset against length first keeps length - offset from
      // wrapping.
      const uint64_t offset = BE32(head + 8), count = BE32(head + 12);
      // The keyblock must follow the blob's fixed fields and end inside the blob.
      if (offset >= OpenPgpFields && offset <= length && count <= length - offset && count > 0)
        scan.Keyblocks.push_back({pos + offset, pos + offset + count, pos});
    }
    pos += length;
  }
  return scan.Damaged || pos >= size;
}

KeyboxScan ScanKeybox(ByteReader& file) {
  KeyboxScan scan;
  uint64_t pos = 0;
  while (!ScanKeyboxSome(file, scan, pos, SIZE_MAX)) {
  }
  file.Seek(0);
  return scan;
}

}  // namespace wx

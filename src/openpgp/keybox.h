// GnuPG 2 keyboxes (pubring.kbx): a file of blobs, each starting with its own length (four
// bytes, big-endian, counting itself) and its type. The first is the header blob (type 1)
// with the magic "KBXf" at offset 8; an OpenPGP blob (type 2) names, at offsets 8 and 12
// from its start, the offset and length of the OpenPGP keyblock it holds (one key with
// its user IDs, signatures and subkeys, as packets). X.509 blobs (type 3), empty ones
// (type 0) and unknown types are passed over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "openpgp/byte_file.h"

namespace wx {

// Whether the file is a keybox, told by its content: a first blob of type 1 with the magic.
bool IsKeybox(ByteReader& file);
// The same for a file by name: false when it does not open or is not a regular file.
// Both programs tell a keybox by this one test.
bool IsKeyboxFile(const std::string& fileName);

struct KeyblockSpan {
  uint64_t Start = 0;  // of the keyblock's first packet, in the file
  uint64_t End = 0;    // one past its last byte; never past its blob
  uint64_t Blob = 0;   // the first byte of its blob (the blob's key table follows its head)
};

struct KeyboxScan {
  std::vector<KeyblockSpan> Keyblocks;
  // Where a blob's length does not fit (too small for its fields, or running past the end
  // of the file); 0 when every blob read whole. Nothing after it is read: the next blob's
  // place is not known.
  uint64_t DamagedAt = 0;
  bool Damaged = false;
};

// The keyblocks of every OpenPGP blob, in file order. Each blob is read within its own
// length, and an OpenPGP blob whose keyblock does not lie inside it is skipped.
KeyboxScan ScanKeybox(ByteReader& file);

// The same a few blobs at a time, for a reader that shows the first keys before the rest
// is scanned: up to blobs more blobs from pos on, their keyblocks appended to scan and pos
// moved past them. True once the end of the file or the damage is reached. The file's
// position is left where the last blob was read.
bool ScanKeyboxSome(ByteReader& file, KeyboxScan& scan, uint64_t& pos, size_t blobs);

}  // namespace wx

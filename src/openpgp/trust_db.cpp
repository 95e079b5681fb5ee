/*
 * Load reads the file whole, checks its first record, then stores one entry per trust record under
 * the 20 raw fingerprint bytes. Find builds the same 20-byte string, so both must form it alike.
 * Load clears the map first, so a failed load leaves it empty, and any pointer Find gave earlier
 * is dead.
 */
#include "openpgp/trust_db.h"

#include <algorithm>
#include <vector>

#include "openpgp/byte_file.h"
#include "support/run_time_error.h"

namespace wx {

namespace {

constexpr size_t RecordSize = 40;
constexpr uint8_t VersionRecord = 1, TrustRecord = 12, ValidRecord = 13;
constexpr uint8_t TrustMask = 0x0F, DisabledFlag = 0x80;
constexpr uint64_t MostBytes = uint64_t{256} << 20;  // far more than any home's

uint32_t BE32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

bool TrustDb::Load(const std::string& fileName) {
  keys_.clear();
  std::vector<uint8_t> bytes;
  try {
    ByteReader file;
    if (!file.Open(fileName) || file.Size() < RecordSize || file.Size() > MostBytes) return false;
    // Rounded down to whole records: 130 bytes give 120, three records, and the tail is dropped.
    bytes.resize(static_cast<size_t>(file.Size() / RecordSize * RecordSize));
    if (file.ReadSome(bytes.data(), bytes.size()) != bytes.size()) return false;
  } catch (const RunTimeError&) {
    return false;  // a read error: as good as no database
  }
  const size_t records = bytes.size() / RecordSize;
  auto record = [&](size_t n) { return bytes.data() + n * RecordSize; };
  const uint8_t* version = record(0);
  if (version[0] != VersionRecord || !std::equal(version + 1, version + 4, "gpg") ||
      version[4] != 3)
    return false;
  for (size_t n = 1; n < records; ++n) {
    const uint8_t* r = record(n);
    if (r[0] != TrustRecord) continue;
    TrustEntry e;
    // One byte holds both: 0x86 gives owner trust 6 and Disabled.
    e.OwnerTrust = r[22] & TrustMask;
    e.Disabled = (r[22] & DisabledFlag) != 0;
    // The validity records of its user IDs: a chain that may not loop or leave the file.
    uint32_t next = BE32(r + 26);
    // Record 0 is the version record, so 0 can end a chain.
    for (size_t steps = 0; next != 0 && next < records && steps < records; ++steps) {
      const uint8_t* v = record(next);
      if (v[0] != ValidRecord) break;
      // Unmasked, a flag bit would win the maximum; masked, user IDs of 4 and 5 give 5.
      e.Validity = std::max<uint8_t>(e.Validity, v[22] & TrustMask);
      next = BE32(v + 23);
    }
    keys_[std::string(reinterpret_cast<const char*>(r + 2), 20)] = e;
  }
  return true;
}

const TrustEntry* TrustDb::Find(const KeyDigest& fingerprint) const {
  // The size check also keeps the 20-byte read inside the fingerprint's used bytes.
  if (fingerprint.Size != 20 || keys_.empty()) return nullptr;
  const auto it =
      keys_.find(std::string(reinterpret_cast<const char*>(fingerprint.Bytes.data()), 20));
  return it == keys_.end() ? nullptr : &it->second;
}

std::string TrustValueWord(uint8_t value) {
  static constexpr const char* Words[] = {"unknown",  "expired", "undefined", "never",
                                          "marginal", "full",    "ultimate"};
  // The mask lets 7 to 15 through, which have no word.
  return value < std::size(Words) ? Words[value] : "unknown";
}

}  // namespace wx

#include "keyring/keyring_reader.h"

#include <algorithm>
#include <new>

#include "support/strings.h"

namespace wx {

uint32_t ReadPacketLength(ByteReader& file, uint8_t ctb) {
  static constexpr int LengthBytes[4] = {1, 2, 4, 0};
  uint32_t result = 0;
  for (int i = 0; i < LengthBytes[ctb & 3]; ++i) result = (result << 8) | file.ReadByte();
  return result;
}

uint32_t ReadBE32(ByteReader& file) {
  uint8_t b[4];
  file.Read(b, 4);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

namespace {

uint16_t ReadBE16(ByteReader& file) {
  uint8_t b[2];
  file.Read(b, 2);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

// The key ID is the low 32 bits of n. A modulus of fewer than four bytes (a bit count
// below 32) is taken whole instead of seeking backwards into the header.
uint32_t ReadKeyId(ByteReader& file, uint16_t bits) {
  uint32_t bytes = (uint32_t{bits} + 7) / 8;
  if (bytes >= 4) {
    file.Skip(bytes - 4);
    return ReadBE32(file);
  }
  uint32_t id = 0;
  for (uint32_t i = 0; i < bytes; ++i) id = (id << 8) | file.ReadByte();
  return id;
}

// A user ID body: PGP 2.x writes at most 255 bytes; of a longer one only those are read,
// and only the first 80 characters are kept.
std::string ReadUserId(ByteReader& file, uint32_t length) {
  char text[MaxText];
  size_t n = std::min<size_t>(length, MaxText);
  file.Read(text, n);
  return std::string(text, std::min(n, MaxKeyText));
}

}  // namespace

void ReadKeyring(const std::string& fileName, KeyList& list, uint16_t& count,
                 std::string_view pgpVersion) {
  if (list.IsOccupied(1)) return;
  ByteReader file;
  if (!file.Open(fileName)) {
    count = 0;
    return;
  }
  list.SetFull(false);
  const bool shortKeyIds = pgpVersion == "2.3";
  uint16_t n = 0;
  KeyEntry* entry = nullptr;
  bool expectUserId = false, expectTrust = false, inUserIds = false;

  while (!file.AtEnd()) {
    const uint64_t p = file.Position();
    const uint8_t ctb = file.ReadByte();
    const uint32_t length = ReadPacketLength(file, ctb);
    const uint64_t b = file.Position();
    const uint8_t type = ctb & packet::TypeMask;

    if (type == packet::SecretKey || type == packet::PublicKey) {
      if (n == KeyList::Capacity) {
        list.SetFull(true);
        break;
      }
      std::unique_ptr<KeyEntry> fresh;
      try {
        fresh = std::make_unique<KeyEntry>();
      } catch (const std::bad_alloc&) {
        break;  // low memory: keep what was read
      }
      entry = fresh.get();
      list.Put(++n, std::move(fresh));
      entry->FilePos = static_cast<int64_t>(p);
      entry->BodyPos = static_cast<int64_t>(b);
      entry->IsSecret = type == packet::SecretKey;
      file.Skip(1);  // version
      entry->Created = ReadBE32(file);
      file.Skip(3);  // validity period, algorithm
      entry->Bits = ReadBE16(file);
      entry->KeyId = ReadKeyId(file, entry->Bits);
      if (shortKeyIds) entry->KeyId &= 0xFFFF;
      entry->Trust = entry->IsSecret ? 7 : 0;
      expectUserId = true;
      expectTrust = true;
      inUserIds = false;
    } else if (type == packet::UserId && entry) {
      if (expectUserId) {
        entry->UserId = ReadUserId(file, length);
        expectUserId = false;
        inUserIds = true;
      } else if (inUserIds && entry->ExtraCount < MaxExtraUserIds) {
        entry->ExtraUserIds[entry->ExtraCount++] = ReadUserId(file, length);
      }
    } else if (type == packet::Trust && entry && expectTrust && length > 0) {
      // The first byte only: GnuPG writes two-byte trust packets. An empty one holds no
      // trust byte, so the next trust packet is still taken.
      entry->Trust = file.ReadByte();
      expectTrust = false;
    }
    file.Seek(b + length);
  }
  count = n;
}

void ClearKeyList(KeyList& list, uint16_t count) {
  for (uint16_t i = 1; i <= count && i <= KeyList::Capacity; ++i) list.Release(i);
}

}  // namespace wx

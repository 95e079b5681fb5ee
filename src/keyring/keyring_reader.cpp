#include "keyring/keyring_reader.h"

#include <algorithm>
#include <new>
#include <vector>

#include "keyring/packet_header.h"
#include "keyring/v4_key.h"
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

namespace {

// What a key packet yields before it becomes an entry: nothing for a key that cannot be
// shown truthfully (a version above 4, a version 4 body too short for its numbers).
struct KeyFields {
  bool Ok = false;
  uint8_t Version = 3;
  uint8_t Algorithm = 1;
  uint32_t Created = 0;
  uint16_t Bits = 0;
  uint32_t KeyId = 0;
};

// The body of a version 4 key, read within the packet's own length (and the file's).
KeyFields ReadV4Fields(ByteReader& file, const PacketHeader& h, bool secret) {
  KeyFields f;
  const uint64_t available = h.BodyPos < file.Size() ? file.Size() - h.BodyPos : 0;
  std::vector<uint8_t> body(
      static_cast<size_t>(std::min<uint64_t>({h.Length, available, MaxV4KeyBody})));
  file.Seek(h.BodyPos);
  body.resize(file.ReadSome(body.data(), body.size()));
  const auto key = ParseV4Key(body, secret, body.size() == h.Length);
  if (!key) return f;
  f.Ok = true;
  f.Version = 4;
  f.Algorithm = key->Algorithm;
  f.Created = key->Created;
  f.Bits = key->Bits;
  f.KeyId = key->KeyId();
  return f;
}

// PGP 2.x fields at their fixed offsets, the version not examined.
KeyFields ReadV3Fields(ByteReader& file) {
  KeyFields f;
  f.Ok = true;
  f.Created = ReadBE32(file);
  file.Skip(3);  // validity period, algorithm
  f.Bits = ReadBE16(file);
  f.KeyId = ReadKeyId(file, f.Bits);
  return f;
}

KeyFields ReadKeyFields(ByteReader& file, const PacketHeader& h, bool secret) {
  if (h.Partial) return {};  // key packets never come in pieces
  const uint8_t version = file.ReadByte();
  if (version == 4) return ReadV4Fields(file, h, secret);
  if (version > 4) return {};
  return ReadV3Fields(file);
}

}  // namespace

uint16_t ReadKeyring(const std::string& fileName, KeyList& list, std::string_view pgpVersion) {
  if (list.IsOccupied(1)) return list.Count();
  ByteReader file;
  if (!file.Open(fileName)) return 0;
  list.SetFull(false);
  const bool shortKeyIds = pgpVersion == "2.3";
  uint16_t n = 0;
  KeyEntry* entry = nullptr;
  bool expectUserId = false, expectTrust = false, inUserIds = false;

  while (!file.AtEnd()) {
    const PacketHeader h = ReadPacketHeader(file);

    if (h.Tag == tag::SecretKey || h.Tag == tag::PublicKey) {
      const bool secret = h.Tag == tag::SecretKey;
      entry = nullptr;  // the packets of a key that is not listed belong to nobody
      expectUserId = expectTrust = inUserIds = false;
      const KeyFields f = ReadKeyFields(file, h, secret);
      if (f.Ok) {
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
        entry->FilePos = static_cast<int64_t>(h.HeaderPos);
        entry->BodyPos = static_cast<int64_t>(h.BodyPos);
        entry->IsSecret = secret;
        entry->Version = f.Version;
        entry->Algorithm = f.Algorithm;
        entry->Created = f.Created;
        entry->Bits = f.Bits;
        entry->KeyId = shortKeyIds ? f.KeyId & 0xFFFF : f.KeyId;
        entry->Trust = secret ? 7 : 0;
        expectUserId = true;
        expectTrust = true;
      }
    } else if (h.Tag == tag::UserId && entry && !h.Partial) {
      if (expectUserId) {
        entry->UserId = ReadUserId(file, h.Length);
        expectUserId = false;
        inUserIds = true;
      } else if (inUserIds && entry->ExtraCount < MaxExtraUserIds) {
        entry->ExtraUserIds[entry->ExtraCount++] = ReadUserId(file, h.Length);
      }
    } else if (h.Tag == tag::Trust && entry && expectTrust && h.Length > 0 && !h.Partial) {
      // The first byte only: GnuPG writes two-byte trust packets. An empty one holds no
      // trust byte, so the next trust packet is still taken.
      entry->Trust = file.ReadByte();
      expectTrust = false;
    }
    // GnuPG keeps owner trust in its trust database: a trust packet after a version 4
    // key's user IDs or signatures caches a signature's check, not the key's trust.
    if (entry && entry->Version == 4 && (h.Tag == tag::UserId || h.Tag == tag::Signature))
      expectTrust = false;
    // Subkeys and their bindings, photo IDs and every other packet are passed over.
    file.Seek(h.Next);
  }
  return n;
}

void ClearKeyList(KeyList& list, uint16_t count) {
  for (uint16_t i = 1; i <= count && i <= KeyList::Capacity; ++i) list.Release(i);
}

}  // namespace wx

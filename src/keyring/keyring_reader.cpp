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
  bool ok = false;
  uint8_t version = 3;
  uint8_t algorithm = 1;
  uint32_t created = 0;
  uint16_t bits = 0;
  uint32_t keyId = 0;
};

// The body of a version 4 key, read within the packet's own length (and the file's).
KeyFields ReadV4Fields(ByteReader& file, const PacketHeader& h, bool secret) {
  KeyFields f;
  const uint64_t available = h.bodyPos < file.Size() ? file.Size() - h.bodyPos : 0;
  std::vector<uint8_t> body(
      static_cast<size_t>(std::min<uint64_t>({h.length, available, MaxV4KeyBody})));
  file.Seek(h.bodyPos);
  body.resize(file.ReadSome(body.data(), body.size()));
  const auto key = ParseV4Key(body, secret, body.size() == h.length);
  if (!key) return f;
  f.ok = true;
  f.version = 4;
  f.algorithm = key->algorithm;
  f.created = key->created;
  f.bits = key->bits;
  f.keyId = key->KeyId();
  return f;
}

// PGP 2.x fields at their fixed offsets, the version not examined.
KeyFields ReadV3Fields(ByteReader& file) {
  KeyFields f;
  f.ok = true;
  f.created = ReadBE32(file);
  file.Skip(3);  // validity period, algorithm
  f.bits = ReadBE16(file);
  f.keyId = ReadKeyId(file, f.bits);
  return f;
}

KeyFields ReadKeyFields(ByteReader& file, const PacketHeader& h, bool secret) {
  if (h.partial) return {};  // key packets never come in pieces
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

    if (h.tag == tag::SecretKey || h.tag == tag::PublicKey) {
      const bool secret = h.tag == tag::SecretKey;
      entry = nullptr;  // the packets of a key that is not listed belong to nobody
      expectUserId = expectTrust = inUserIds = false;
      const KeyFields f = ReadKeyFields(file, h, secret);
      if (f.ok) {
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
        entry->FilePos = static_cast<int64_t>(h.headerPos);
        entry->BodyPos = static_cast<int64_t>(h.bodyPos);
        entry->IsSecret = secret;
        entry->Version = f.version;
        entry->Algorithm = f.algorithm;
        entry->Created = f.created;
        entry->Bits = f.bits;
        entry->KeyId = shortKeyIds ? f.keyId & 0xFFFF : f.keyId;
        entry->Trust = secret ? 7 : 0;
        expectUserId = true;
        expectTrust = true;
      }
    } else if (h.tag == tag::UserId && entry && !h.partial) {
      if (expectUserId) {
        entry->UserId = ReadUserId(file, h.length);
        expectUserId = false;
        inUserIds = true;
      } else if (inUserIds && entry->ExtraCount < MaxExtraUserIds) {
        entry->ExtraUserIds[entry->ExtraCount++] = ReadUserId(file, h.length);
      }
    } else if (h.tag == tag::Trust && entry && expectTrust && h.length > 0 && !h.partial) {
      // The first byte only: GnuPG writes two-byte trust packets. An empty one holds no
      // trust byte, so the next trust packet is still taken.
      entry->Trust = file.ReadByte();
      expectTrust = false;
    }
    // GnuPG keeps owner trust in its trust database: a trust packet after a version 4
    // key's user IDs or signatures caches a signature's check, not the key's trust.
    if (entry && entry->Version == 4 && (h.tag == tag::UserId || h.tag == tag::Signature))
      expectTrust = false;
    // Subkeys and their bindings, photo IDs and every other packet are passed over.
    file.Seek(h.next);
  }
  return n;
}

void ClearKeyList(KeyList& list, uint16_t count) {
  for (uint16_t i = 1; i <= count && i <= KeyList::Capacity; ++i) list.Release(i);
}

}  // namespace wx

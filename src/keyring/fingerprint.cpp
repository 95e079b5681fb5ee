/*
 * Reads a listed key's packet back from its keyring and digests it, by one of two routes that
 * split on the entry's version. Below version 4, the numbers n and e are read straight from the
 * file and hashed with MD5; from version 4 on, the packet body is parsed and the parser's digest
 * taken. ComputeFingerprint selects the file and the route and keeps the formatted text in the
 * entry, so a later call returns at once. Both routes rely on the file positions stored when the
 * list was read.
 */
#include "keyring/fingerprint.h"

#include <algorithm>
#include <vector>

#include "keyring/key_format.h"
#include "keyring/keyring_reader.h"
#include "openpgp/byte_file.h"
#include "openpgp/packet_header.h"

namespace wx {

namespace {

// Reads up to want bytes of the body, never past its end; returns what was read.
std::vector<uint8_t> ReadBounded(ByteReader& file, uint64_t bodyEnd, uint64_t want) {
  // A position at or past bodyEnd must give 0 here, because the unsigned subtraction would
  // otherwise wrap to a huge count.
  uint64_t pos = file.Position();
  uint64_t have = pos < bodyEnd ? std::min(want, bodyEnd - pos) : 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(have));
  file.Read(bytes.data(), bytes.size());
  return bytes;
}

}  // namespace

std::optional<Md5Digest> KeyFingerprint(const std::string& keyringFile, const KeyEntry& entry) {
  if (entry.Version >= 4) return std::nullopt;
  ByteReader file;
  if (!file.Open(keyringFile)) return std::nullopt;
  file.Seek(static_cast<uint64_t>(entry.FilePos));
  const uint8_t ctb = file.ReadByte();
  const uint32_t length = ReadPacketLength(file, ctb);
  // Length type 3 has no length bytes: the packet runs to the end of the file.
  uint64_t bodyEnd = (ctb & 3) == 3 ? file.Size() : static_cast<uint64_t>(entry.BodyPos) + length;
  // In a keybox other data follows the keyblock, so a claimed length may not reach beyond
  // BlockEnd.
  if (entry.BlockEnd > 0) bodyEnd = std::min(bodyEnd, static_cast<uint64_t>(entry.BlockEnd));

  Md5 md5;
  // The 10 bytes skipped are the version (1), creation time (4), validity days (2), algorithm (1)
  // and n's own bit count (2). The size of n comes from entry.Bits, rounded up: 1024 and 1023 bits
  // both give 128 bytes.
  file.Seek(static_cast<uint64_t>(entry.BodyPos) + 10);
  std::vector<uint8_t> n = ReadBounded(file, bodyEnd, (uint64_t{entry.Bits} + 7) / 8);
  md5.Update(n.data(), n.size());
  std::vector<uint8_t> eBits = ReadBounded(file, bodyEnd, 2);
  // The bit count of e is big-endian: bytes 0 and 5 mean 5 bits, so (5 + 7) / 8 = 1 byte. If the
  // body ends before both count bytes, the digest covers n alone.
  if (eBits.size() == 2) {
    uint64_t eBytes = ((uint64_t{eBits[0]} << 8 | eBits[1]) + 7) / 8;
    std::vector<uint8_t> e = ReadBounded(file, bodyEnd, eBytes);
    md5.Update(e.data(), e.size());
  }
  return md5.Final();
}

std::optional<KeyDigest> OpenPgpKeyFingerprint(const std::string& keyringFile,
                                               const KeyEntry& entry) {
  if (entry.Version < 4) return std::nullopt;
  ByteReader file;
  if (!file.Open(keyringFile)) return std::nullopt;
  // Of a keybox, only the entry's own keyblock.
  const uint64_t end = entry.BlockEnd > 0
                           ? std::min<uint64_t>(static_cast<uint64_t>(entry.BlockEnd), file.Size())
                           : file.Size();
  if (static_cast<uint64_t>(entry.FilePos) >= end) return std::nullopt;
  file.Seek(static_cast<uint64_t>(entry.FilePos));
  const PacketHeader h = ReadPacketHeader(file);
  // The header must lead to the body position the list recorded; otherwise another packet now
  // stands here and its digest would be shown for this key.
  if (h.Partial || h.BodyPos != static_cast<uint64_t>(entry.BodyPos)) return std::nullopt;
  std::vector<uint8_t> body =
      ReadBounded(file, std::min(h.Next, end), std::min<uint64_t>(h.Length, MaxV4KeyBody));
  // The last argument tells the parser whether the body is whole: it is false when the size limit
  // or the end of the keyblock cut it short.
  const auto key = ParseOpenPgpKey(body, entry.IsSecret, body.size() == h.Length);
  if (!key || key->Version != entry.Version) return std::nullopt;  // the file changed
  return key->Fingerprint;
}

void ComputeFingerprint(const std::string& listFile, KeyEntry& entry) {
  if (!entry.Fingerprint.empty()) return;
  const std::string& keyringFile = EntryFile(entry, listFile);  // a list of both kinds
  if (entry.Version >= 4) {
    if (auto digest = OpenPgpKeyFingerprint(keyringFile, entry))
      entry.Fingerprint = FormatKeyDigest(*digest);
    return;
  }
  if (auto digest = KeyFingerprint(keyringFile, entry))
    entry.Fingerprint = FormatFingerprint(*digest);
}

}  // namespace wx

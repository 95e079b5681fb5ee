/*
 * Walks the packets of one keyblock in file order and feeds them to a CertificateBuilder, which
 * makes the result. The entry's stored position gives the start; the walk must first meet the
 * entry's own primary key and ends at the next one, at the end of the keyblock or file, or at a
 * packet that does not fit. Sizes and counts are capped, so a damaged keyring cannot make it read
 * without bound.
 */
#include "keyring/key_certificate.h"

#include <algorithm>
#include <vector>

#include "keyring/keyring_reader.h"
#include "openpgp/byte_file.h"
#include "openpgp/packet_header.h"
#include "openpgp/signature_info.h"
#include "support/run_time_error.h"

namespace wx {

namespace {

constexpr uint64_t MaxSignatureBody = 16384;
constexpr size_t MaxUserIds = 256;
constexpr size_t MaxUserIdBytes = 1024;

// The body is limited by its claimed length, by what lies before end and by the caller's maximum,
// then shrunk to what the file really gave. Callers compare its size with h.Length to learn
// whether it is whole.
std::vector<uint8_t> ReadWithin(ByteReader& file, const PacketHeader& h, uint64_t end,
                                uint64_t most) {
  const uint64_t available = h.BodyPos < end ? end - h.BodyPos : 0;
  std::vector<uint8_t> body(static_cast<size_t>(std::min<uint64_t>({h.Length, available, most})));
  file.Seek(h.BodyPos);
  body.resize(file.ReadSome(body.data(), body.size()));
  return body;
}

}  // namespace

std::optional<Certificate> ReadCertificate(const std::string& keyringFile, const KeyEntry& entry,
                                           uint32_t now) {
  if (entry.Version < 4 || entry.FilePos < 0) return std::nullopt;
  ByteReader file;
  if (!file.Open(EntryFile(entry, keyringFile))) return std::nullopt;
  const uint64_t end = entry.BlockEnd > 0
                           ? std::min<uint64_t>(static_cast<uint64_t>(entry.BlockEnd), file.Size())
                           : file.Size();
  CertificateBuilder builder(now);
  size_t userIds = 0;
  try {
    file.Seek(static_cast<uint64_t>(entry.FilePos));
    bool first = true;
    while (file.Position() < end && HeaderWithin(file, end)) {
      const PacketHeader h = ReadPacketHeader(file);
      if (h.Partial || h.Next > end) break;
      const bool whole = h.BodyPos + h.Length <= end;
      const bool primary = h.Tag == tag::PublicKey || h.Tag == tag::SecretKey;
      // The first packet must be a primary key and later ones must not be. The two differ in just
      // two cases: a second primary key, which ends this certificate, or a first packet that is no
      // key.
      if (primary != first) {
        if (primary) break;   // the next key
        return std::nullopt;  // the entry's place holds no key any more
      }
      if (primary) {
        if (h.BodyPos != static_cast<uint64_t>(entry.BodyPos)) return std::nullopt;
        const auto body = ReadWithin(file, h, end, MaxV4KeyBody);
        const auto key = ParseOpenPgpKey(body, h.Tag == tag::SecretKey, body.size() == h.Length);
        if (!key || key->Version != entry.Version) return std::nullopt;
        builder.Key(*key);
        first = false;
      } else if (h.Tag == tag::UserId && whole) {
        // Beyond the 256th user ID, the text is no longer read or kept, but the builder is still
        // told of the packet.
        if (userIds++ < MaxUserIds) {
          // The file stands at the body's start after the header, so no seek is needed. A longer
          // text is cut to 1024 bytes.
          std::string text(std::min<size_t>(h.Length, MaxUserIdBytes), '\0');
          file.Read(text.data(), text.size());
          builder.UserId(std::move(text));
        } else {
          builder.UserAttribute();
        }
      } else if (h.Tag == tag::UserAttribute) {
        builder.UserAttribute();
      } else if (h.Tag == tag::PublicSubkey || h.Tag == tag::SecretSubkey) {
        const auto body = ReadWithin(file, h, end, MaxV4KeyBody);
        const auto key = ParseOpenPgpKey(body, h.Tag == tag::SecretSubkey, body.size() == h.Length);
        // A subkey that does not parse is still reported if its first six bytes are there: the
        // algorithm from byte 5 and the creation time from bytes 1 to 4, high byte first. Hex 65
        // 53 F1 00 gives 1700000000.
        if (key)
          builder.Subkey(*key);
        else if (body.size() >= 6)
          builder.Subkey(body[5], uint32_t{body[1]} << 24 | uint32_t{body[2]} << 16 |
                                      uint32_t{body[3]} << 8 | body[4]);
        else
          builder.UserAttribute();
      } else if (h.Tag == tag::Signature && whole) {
        const auto body = ReadWithin(file, h, end, MaxSignatureBody);
        // A signature longer than MaxSignatureBody comes back shortened, fails this test and is
        // skipped.
        if (body.size() == h.Length)
          if (const auto sig = ParseSignature(body)) builder.Signature(*sig);
      }
      // The branches leave the file at different places, some having read nothing or only part of
      // a body, so the next header is sought from h.Next.
      file.Seek(h.Next);
    }
  } catch (const RunTimeError&) {
    // A keyring cut inside a header: what was read stands.
  }
  if (!builder.Started()) return std::nullopt;
  return builder.Finish();
}

}  // namespace wx

#include "keyring/key_extract.h"

#include <algorithm>
#include <map>
#include <memory>

#include "keyring/keyring_reader.h"
#include "openpgp/armor.h"
#include "openpgp/packet_header.h"
#include "platform/file_lookup.h"
#include "support/run_time_error.h"

namespace wx {

namespace {

std::string InDirectory(const ExtractSetup& setup, const char* name) {
  return setup.Directory.empty() ? std::string(name) : JoinPath(setup.Directory, name);
}

void OpenKeyring(ByteReader& keyring, const std::string& name) {
  if (!keyring.Open(name)) RaiseFileError(keyring.OpenError(), "Opening " + name);
}

// The keyrings a list's keys are copied from: the list's own, opened at once, and in a
// list of both kinds the file each entry names (EntryFile), opened when first needed.
class EntryReaders {
 public:
  explicit EntryReaders(std::string own) : own_(std::move(own)) { Reader(own_); }
  ByteReader& For(const KeyEntry& entry) { return Reader(EntryFile(entry, own_)); }
  void Close() {
    for (auto& [name, reader] : readers_) reader->Close();
  }

 private:
  ByteReader& Reader(const std::string& name) {
    std::unique_ptr<ByteReader>& r = readers_[name];
    if (!r) {
      r = std::make_unique<ByteReader>();
      OpenKeyring(*r, name);
    }
    return *r;
  }
  std::string own_;
  std::map<std::string, std::unique_ptr<ByteReader>> readers_;
};

}  // namespace

const std::string& FixPublicKeyring(std::string& pubringPath, const std::string& pgpDirectory) {
  if (pubringPath.empty()) pubringPath = FindFileNoCase(pgpDirectory, "PUBRING.PGP");
  return pubringPath;
}

// The low two bits of ctb pick the byte count, and the bytes go out highest first: type 1 with
// length 300 writes 1 and then 44. For type 3 the loop starts at -1 and writes nothing.
void WritePacketHeader(ByteWriter& out, uint32_t length, uint8_t ctb) {
  static constexpr int LengthBytes[4] = {1, 2, 4, 0};
  out.WriteByte(ctb);
  for (int i = LengthBytes[ctb & 3] - 1; i >= 0; --i)
    out.WriteByte(static_cast<uint8_t>(length >> (8 * i)));
}

void CopyBytes(ByteReader& in, ByteWriter& out, uint32_t count) {
  uint8_t buffer[2048];
  while (count > 0) {
    // The last piece is whatever remains: 5000 bytes go as 2048, 2048 and 904.
    uint32_t piece = std::min<uint32_t>(count, sizeof buffer);
    in.Read(buffer, piece);
    out.Write(buffer, piece);
    count -= piece;
  }
}

namespace {

// The header exactly as it stands in the keyring, then the body.
void CopyPacket(ByteReader& keyring, ByteWriter& out, const PacketHeader& h) {
  // Starting again at the header keeps its original length form, so nothing is encoded anew and
  // the copy matches the keyring byte for byte.
  keyring.Seek(h.HeaderPos);
  CopyBytes(keyring, out, static_cast<uint32_t>(h.BodyPos - h.HeaderPos));
  CopyBytes(keyring, out, h.Length);
}

// Tag 14 is a subkey of an OpenPGP key, but a comment in a PGP 2.x keyring.
bool BelongsToKey(const PacketHeader& h, bool openPgpKey) {
  // A packet of partial length is left out whatever its tag, since CopyPacket relies on one header
  // followed by Length bytes.
  if (h.Partial) return false;
  if (h.Tag == tag::UserId || h.Tag == tag::Signature) return true;
  return openPgpKey && (h.Tag == tag::PublicSubkey || h.Tag == tag::UserAttribute);
}

// The armor's "Version: " line: PGPVERSION's for PGP 2.x keys, as that PGP wrote it; a
// block that holds a newer key (which no PGP 2.x program made or reads) names Wendax.
std::string ArmorVersionOf(bool newerKey, const ExtractSetup& setup) {
  return newerKey ? std::string("Wendax ") + WX_VERSION : setup.PgpVersion;
}

}  // namespace

void CopyKeyPackets(ByteReader& keyring, ByteWriter& out, const KeyEntry& entry) {
  // A keybox entry's packets end with its keyblock; what follows is the blob's own.
  const uint64_t end = entry.BlockEnd > 0 ? static_cast<uint64_t>(entry.BlockEnd) : keyring.Size();
  keyring.Seek(static_cast<uint64_t>(entry.FilePos));
  const PacketHeader key = ReadPacketHeader(keyring);
  // Checked before a byte of the key is copied, because BlockEnd was stored when the list was read
  // and a key packet reaching past it shows that the stored positions no longer fit the file.
  if (entry.BlockEnd > 0 && (key.Partial || key.Next > end))
    RaiseRunTimeError(error::DiskRead, "Reading a key: the keybox changed since it was read");
  CopyPacket(keyring, out, key);
  keyring.Seek(key.Next);
  while (keyring.Position() < end) {
    if (entry.BlockEnd > 0 && !HeaderWithin(keyring, end)) break;
    const PacketHeader h = ReadPacketHeader(keyring);
    // The next key packet, public or secret, ends this key; without the stop its user IDs and
    // signatures would be added to the extract.
    if (h.Tag == tag::PublicKey || h.Tag == tag::SecretKey) break;
    if (entry.BlockEnd > 0 && (h.Partial || h.Next > end)) break;
    if (BelongsToKey(h, entry.Version >= 4)) CopyPacket(keyring, out, h);
    // Taken for copied and skipped packets alike, so a trust packet is passed over by moving to
    // Next.
    keyring.Seek(h.Next);
  }
}

KeyNumber ExtractKey(const KeyList& list, std::string_view userId, KeyNumber count,
                     std::string& pubringPath, const ExtractSetup& setup) {
  EntryReaders keyring(FixPublicKeyring(pubringPath, setup.PgpDirectory));
  const std::string binary = InDirectory(setup, KeyPgpName);
  ByteWriter out;
  out.Create(binary);
  KeyNumber written = 0;
  bool newer = false;
  for (KeyNumber i = 1; i <= count && list.IsOccupied(i); ++i) {
    if (list[i].UserId != userId) continue;
    CopyKeyPackets(keyring.For(list[i]), out, list[i]);
    newer = newer || list[i].Version >= 4;
    ++written;
  }
  out.Close();
  keyring.Close();
  // key.pgp and key.asc are the user's to pass on: readable as public keys are.
  ArmorKeyFile(binary, InDirectory(setup, KeyAscName), 0644, ArmorVersionOf(newer, setup));
  return written;
}

KeyNumber ExtractTaggedKeys(const KeyList& list, const KeyTags& tags,
                            const std::string& keyringName, KeyNumber count, KeyNumber current,
                            const ExtractSetup& setup) {
  EntryReaders keyring(keyringName.empty() ? FindFileNoCase(setup.PgpDirectory, "PUBRING.PGP")
                                           : keyringName);
  // Temporaries, for the [PGPKEY] macro and the key insert: the run's own, mode 0600.
  const std::string binary = InDirectory(setup, TmpKeysPgpName);
  ByteWriter out;
  out.Create(binary, 0600);
  KeyNumber written = 0;
  bool newer = false;
  for (KeyNumber i = 1; i <= count && list.IsOccupied(i); ++i) {
    if (!tags.IsTagged(i)) continue;
    CopyKeyPackets(keyring.For(list[i]), out, list[i]);
    newer = newer || list[i].Version >= 4;
    ++written;
  }
  if (written == 0 && current <= count && list.IsOccupied(current)) {
    CopyKeyPackets(keyring.For(list[current]), out, list[current]);
    newer = list[current].Version >= 4;
    written = 1;
  }
  out.Close();
  keyring.Close();
  ArmorKeyFile(binary, InDirectory(setup, TmpKeysAscName), 0600, ArmorVersionOf(newer, setup));
  return written;
}

}  // namespace wx

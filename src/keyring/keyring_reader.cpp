#include "keyring/keyring_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <span>
#include <vector>

#include "keyring/key_judgement.h"
#include "openpgp/certificate.h"
#include "openpgp/keybox.h"
#include "openpgp/keygrip.h"
#include "openpgp/openpgp_key.h"
#include "openpgp/packet_header.h"
#include "openpgp/signature_info.h"
#include "openpgp/trust_db.h"
#include "platform/file_lookup.h"
#include "support/pgp_environment.h"
#include "support/strings.h"

namespace wx {

namespace {

constexpr uint64_t MaxSignatureBody = 16384;  // far more than any self-signature
constexpr size_t MaxUserIdsWeighed = 256;     // user IDs a primary one is chosen among
constexpr size_t MaxUserIdBytes = 1024;       // of each, the bytes compared
constexpr char DamagedText[] = "The keybox is damaged: only the keys before the damage are listed";
constexpr char UnusableText[] = "The keybox is damaged and holds no key that can be read";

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

// Up to want bytes of the body at h into body (its memory kept from packet to packet),
// never past limit.
std::span<const uint8_t> ReadBody(ByteReader& file, const PacketHeader& h, uint64_t limit,
                                  uint64_t want, std::vector<uint8_t>& body) {
  const uint64_t available = h.BodyPos < limit ? limit - h.BodyPos : 0;
  const auto count = static_cast<size_t>(std::min<uint64_t>({h.Length, available, want}));
  // Most bodies lie in the reader's block: they are looked at where they stand.
  if (const auto view = file.View(h.BodyPos, count); view.size() == count) return view;
  body.resize(count);
  file.Seek(h.BodyPos);
  return {body.data(), file.ReadSome(body.data(), body.size())};
}

// What a key packet yields before it becomes an entry: nothing for a key that cannot be
// shown truthfully (a version not known here, an OpenPGP body too short for its numbers).
struct KeyFields {
  bool Ok = false;
  uint8_t Version = 3;
  uint32_t Created = 0;
  uint16_t ValidDays = 0;  // of a PGP 2.x key
  uint16_t Bits = 0;
  uint32_t KeyId = 0;
  std::optional<OpenPgpKey> Key;
};

class RingReader {
 public:
  // The keys go into the list after its first `after` ones, each naming ring as its file
  // when ring is not empty.
  RingReader(ByteReader& file, KeyList& list, bool shortKeyIds, std::string secretDir, uint32_t now,
             const TrustDb* trust = nullptr, KeyNumber after = 0, std::string ring = {})
      : file_(file),
        list_(list),
        shortKeyIds_(shortKeyIds),
        secretDir_(std::move(secretDir)),
        ring_(std::move(ring)),
        n_(after),
        builder_(now, false),
        trust_(trust) {}

  // The packets from start to end: a whole keyring, or one keyblock of a keybox, in which
  // nothing is read past its end and a packet that does not fit ends it.
  void ReadPackets(uint64_t start, uint64_t end, bool keyblock) {
    Begin(start, end, keyblock);
    Step(UINT32_MAX);
  }

  // The same in steps: Begin, then Step until it says the packets are all read.
  void Begin(uint64_t start, uint64_t end, bool keyblock) {
    file_.Seek(start);
    limit_ = end;
    blockEnd_ = keyblock ? end : 0;
  }
  // Reads on until wanted keys are whole in the list (a key is whole once the packet of
  // the next one starts) or the packets end; true for the end. Between steps nothing
  // else moves the file's position.
  bool Step(KeyNumber wanted) {
    const bool keyblock = blockEnd_ != 0;
    while (!stop_ && file_.Position() < limit_) {
      if (Whole() >= wanted) return false;
      if (keyblock && !HeaderWithin(file_, limit_)) break;
      const PacketHeader h = ReadPacketHeader(file_);
      if (keyblock && (h.Partial || h.Next > limit_)) break;
      Packet(h);
      file_.Seek(h.Next);
    }
    FinishKey();
    return true;
  }

  // The keys whose packets are all read (the one being read is not yet), counted from the
  // list's start.
  KeyNumber Whole() const { return entry_ ? n_ - 1 : n_; }
  KeyNumber Count() const { return n_; }
  bool Stopped() const { return stop_; }

 private:
  void Packet(const PacketHeader& h) {
    if (h.Tag == tag::SecretKey || h.Tag == tag::PublicKey) {
      FinishKey();
      StartKey(h);
    } else if (h.Tag == tag::UserId && entry_ && !h.Partial) {
      UserIdPacket(h);
    } else if (h.Tag == tag::Trust && entry_ && expectTrust_ && h.Length > 0 && !h.Partial) {
      // The first byte only: GnuPG writes two-byte trust packets. An empty one holds no
      // trust byte, so the next trust packet is still taken.
      entry_->Trust = file_.ReadByte();
      expectTrust_ = false;
    } else if (h.Tag == tag::Signature && entry_ && !h.Partial) {
      SignaturePacket(h);
    } else if (entry_ && (h.Tag == tag::PublicSubkey || h.Tag == tag::SecretSubkey) &&
               entry_->Version >= 4) {
      SubkeyPacket(h);
      if (!secretDir_.empty() && !hasSecret_) hasSecret_ = HasSecretPart(h);
    } else if (entry_ && h.Tag == tag::UserAttribute) {
      builder_.UserAttribute();  // its signatures are not a user ID's
    }
    // GnuPG keeps owner trust in its trust database: a trust packet after an OpenPGP
    // key's user IDs or signatures caches a signature's check, not the key's trust.
    if (entry_ && entry_->Version >= 4 && (h.Tag == tag::UserId || h.Tag == tag::Signature))
      expectTrust_ = false;
  }

  void StartKey(const PacketHeader& h) {
    const bool secret = h.Tag == tag::SecretKey;
    expectUserId_ = expectTrust_ = inUserIds_ = false;
    revoked_ = hasSecret_ = false;
    KeyFields f = ReadKeyFields(h, secret);
    if (!f.Ok) return;
    std::unique_ptr<KeyEntry> fresh;
    try {
      fresh = std::make_unique<KeyEntry>();
      list_.Put(n_ + 1, nullptr);  // the slot is made before the entry is handed over
    } catch (const std::bad_alloc&) {
      stop_ = true;  // low memory: keep what was read
      return;
    }
    entry_ = fresh.get();
    list_.Put(++n_, std::move(fresh));
    if (!ring_.empty()) entry_->Ring = ring_;
    entry_->FilePos = static_cast<int64_t>(h.HeaderPos);
    entry_->BodyPos = static_cast<int64_t>(h.BodyPos);
    entry_->BlockEnd = static_cast<int64_t>(blockEnd_);
    entry_->IsSecret = secret;
    entry_->Version = f.Version;
    entry_->Created = f.Created;
    entry_->Bits = f.Bits;
    entry_->KeyId = shortKeyIds_ ? f.KeyId & 0xFFFF : f.KeyId;
    entry_->Trust = secret ? 7 : 0;
    if (f.Key) {
      entry_->Algorithm = f.Key->Algorithm;
      entry_->Curve = f.Key->Curve;
      builder_.Key(*f.Key);
      fingerprint_ = f.Key->Fingerprint;
    } else {
      keyId64_ = f.KeyId;  // of a PGP 2.x key only the low 32 bits are compared
      if (f.ValidDays) entry_->Expires = f.Created + uint32_t{f.ValidDays} * 86400;
    }
    expectUserId_ = true;
    expectTrust_ = true;
  }

  KeyFields ReadKeyFields(const PacketHeader& h, bool secret) {
    if (h.Partial) return {};  // key packets never come in pieces
    const uint8_t version = file_.ReadByte();
    if (version >= 4) return ReadOpenPgpFields(h, secret);
    return ReadV3Fields(h);
  }

  // The body of an OpenPGP key, read within the packet's own length (and the file's).
  KeyFields ReadOpenPgpFields(const PacketHeader& h, bool secret) {
    KeyFields f;
    const auto body = ReadBody(file_, h, Limit(), MaxV4KeyBody, buffer_);
    auto key = ParseOpenPgpKey(body, secret, body.size() == h.Length);
    if (!key) return f;
    f.Ok = true;
    f.Version = key->Version;
    f.Created = key->Created;
    f.Bits = key->Bits;
    f.KeyId = key->KeyId();
    // The material points into body, which goes with this call: only a keygrip needs it,
    // and that is taken at once.
    if (!secretDir_.empty()) hasSecretNow_ = HasSecretPart(*key);
    key->Material = {};
    key->Known = false;
    f.Key = std::move(key);
    return f;
  }

  // PGP 2.x fields at their fixed offsets, the version not examined. In a keyblock they
  // must lie inside the packet.
  KeyFields ReadV3Fields(const PacketHeader& h) {
    KeyFields f;
    if (blockEnd_ && h.Length < 10) return f;
    f.Created = ReadBE32(file_);
    f.ValidDays = ReadBE16(file_);
    file_.Skip(1);  // algorithm
    f.Bits = ReadBE16(file_);
    if (blockEnd_ && 10 + (uint64_t{f.Bits} + 7) / 8 > h.Length) return f;
    f.KeyId = ReadKeyId(file_, f.Bits);
    f.Ok = true;
    return f;
  }

  void UserIdPacket(const PacketHeader& h) {
    if (entry_->Version >= 4) {
      // The primary user ID is chosen when the key ends.
      if (builder_.Started() && userIds_ < MaxUserIdsWeighed) {
        ++userIds_;
        builder_.UserId(ReadWholeUserId(h.Length));
      } else {
        builder_.UserAttribute();  // past the limit: its signatures count for none
      }
      return;
    }
    if (expectUserId_) {
      entry_->UserId = ReadUserId(file_, h.Length);
      expectUserId_ = false;
      inUserIds_ = true;
    } else if (inUserIds_ && entry_->ExtraCount < MaxExtraUserIds) {
      entry_->ExtraUserIds.push_back(ReadUserId(file_, h.Length));
      ++entry_->ExtraCount;
    }
  }

  // An OpenPGP user ID up to MaxUserIdBytes: the primary one is chosen on whole texts.
  std::string ReadWholeUserId(uint32_t length) {
    std::string text(std::min<size_t>(length, MaxUserIdBytes), '\0');
    file_.Read(text.data(), text.size());
    return text;
  }

  // Of a subkey only its creation time and algorithm are needed here (the details
  // window reads the rest when it shows the key).
  void SubkeyPacket(const PacketHeader& h) {
    constexpr size_t Head = 6;  // version, creation time, algorithm
    const auto head = h.Partial || h.Length < Head || h.BodyPos + Head > Limit()
                          ? std::span<const uint8_t>()
                          : file_.View(h.BodyPos, Head);
    if (head.size() != Head) {
      builder_.UserAttribute();  // an unreadable subkey: nothing after it is bound to it
      return;
    }
    builder_.Subkey(head[5], uint32_t{head[1]} << 24 | uint32_t{head[2]} << 16 |
                                 uint32_t{head[3]} << 8 | head[4]);
  }

  void SignaturePacket(const PacketHeader& h) {
    if (entry_->Version >= 4) {
      // The type is looked at first: most signatures are other people's certifications
      // of user IDs, and a subkey's only its binding and revocation count.
      if (!builder_.WantsAny() || h.Length < 3 || h.BodyPos + 3 > Limit()) return;
      const auto head = file_.View(h.BodyPos, 3);
      if (head.size() != 3 || !builder_.Wants(head[0] == 3 || head[0] == 2 ? head[2] : head[1]))
        return;
      const auto body = ReadBody(file_, h, Limit(), MaxSignatureBody, buffer_);
      if (body.size() != h.Length) return;
      if (const auto sig = ParseSignature(body)) builder_.Signature(*sig);
      return;
    }
    if (inUserIds_) return;  // of a PGP 2.x key only its own revocation tells anything
    const auto body = ReadBody(file_, h, Limit(), MaxSignatureBody, buffer_);
    if (body.size() != h.Length) return;
    const auto sig = ParseSignature(body);
    if (sig && sig->HasIssuer && static_cast<uint32_t>(sig->Issuer) == uint32_t(keyId64_) &&
        sig->Type == sigtype::KeyRevocation)
      revoked_ = true;
  }

  // Of an OpenPGP key the certificate's judgement: the primary user ID first, the others
  // in file order; revocation, expiry and what the key can do.
  void FinishKey() {
    if (!entry_) return;
    KeyEntry& e = *entry_;
    e.Revoked = revoked_;
    if (e.Version >= 4 && builder_.Started()) ApplyCertificate(e, builder_.Finish(), false);
    // A GnuPG 2 home keeps owner trust and validity in its trust database; a key it does
    // not hold is of unknown validity there.
    if (trust_ && e.Version >= 4) {
      const TrustEntry* t = trust_->Find(fingerprint_);
      e.Validity = t ? t->Validity : trust::Unknown;
      if (t && !e.IsSecret) e.Trust = OwnerTrustByte(t->OwnerTrust);
    }
    if (!secretDir_.empty()) {
      if (hasSecret_ || hasSecretNow_) {
        e.IsSecret = true;
        e.Trust = 7;
      } else {
        list_.Release(n_--);
      }
    }
    entry_ = nullptr;
    hasSecretNow_ = false;
    userIds_ = 0;
  }

  bool HasSecretPart(const PacketHeader& h) {
    const auto body = ReadBody(file_, h, Limit(), MaxV4KeyBody, buffer_);
    const auto key = ParseOpenPgpKey(body, h.Tag == tag::SecretSubkey, body.size() == h.Length);
    return key && HasSecretPart(*key);
  }

  bool HasSecretPart(const OpenPgpKey& key) const {
    const auto grip = KeyKeygrip(key);
    if (!grip) return false;
    struct stat st;
    const std::string file = JoinPath(secretDir_, KeygripHex(*grip) + ".key");
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  uint64_t Limit() const { return std::min(limit_, file_.Size()); }

  ByteReader& file_;
  KeyList& list_;
  const bool shortKeyIds_;
  const std::string secretDir_;  // private-keys-v1.d of the keybox's home; empty: no choice
  const std::string ring_;       // the file each entry names; empty: none
  uint64_t limit_ = 0, blockEnd_ = 0;
  std::vector<uint8_t> buffer_;  // the body being read
  KeyNumber n_;
  bool stop_ = false;

  KeyEntry* entry_ = nullptr;  // the key being read; nullptr for a key that is not listed
  bool expectUserId_ = false, expectTrust_ = false, inUserIds_ = false;
  uint64_t keyId64_ = 0;  // of a PGP 2.x key
  bool revoked_ = false, hasSecret_ = false, hasSecretNow_ = false;
  CertificateBuilder builder_;  // of an OpenPGP key
  KeyDigest fingerprint_;
  const TrustDb* trust_;  // of a keybox's home; nullptr for a keyring
  size_t userIds_ = 0;
};

std::string DirectoryOf(const std::string& fileName);

}  // namespace

uint8_t OwnerTrustByte(uint8_t ownerTrust) {
  switch (ownerTrust) {
    case trust::Ultimate:
      return 7;
    case trust::Full:
      return 6;
    case trust::Marginal:
      return 5;
    case trust::Never:
      return 2;
    default:
      return 0;
  }
}

namespace {

// Why a keyring that exists could not be opened, naming it (the end of a long name kept, so
// that the file's own name shows in the notice box); empty for one that is not there.
std::string UnopenedText(const std::string& fileName, int error) {
  if (error == ENOENT || error == 0) return {};
  struct stat st {};
  std::string what;
  if (::stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    what = S_ISDIR(st.st_mode)    ? "a directory"
           : S_ISFIFO(st.st_mode) ? "a FIFO"
           : S_ISSOCK(st.st_mode) ? "a socket"
                                  : "a device";
    what = "is " + what + ", not a keyring file";
  } else {
    what = std::string("cannot be read: ") + std::strerror(error);
  }
  constexpr size_t Room = 75;  // the widest notice box
  std::string name = fileName;
  const size_t room = Room > what.size() + 1 + 8 ? Room - what.size() - 1 : 8;
  if (name.size() > room) name = "..." + name.substr(name.size() - (room - 3));
  return name + " " + what;
}

std::string DirectoryOf(const std::string& fileName) {
  const size_t slash = fileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

}  // namespace

// One file of a stream.
struct StreamedFile {
  ByteReader File;
  TrustDb Trust;
  std::unique_ptr<RingReader> Reader;
  bool Keybox = false;
  KeyboxScan Scan;
  uint64_t ScanPos = 0;  // the next blob to scan
  size_t Block = 0;      // the next keyblock to read
  bool Scanned = false;
};

struct KeyringStream::State {
  explicit State(KeyList& l) : List(l) {}
  KeyList& List;
  std::string PgpVersion;
  uint32_t Now = 0;
  std::unique_ptr<StreamedFile> Part;  // the file being read
  // Of a setup of both kinds, the keybox to read after the PGP 2.x ring (empty once it is
  // begun), and what the list said of the ring.
  std::string Keybox;
  KeySelection KeyboxKeys = KeySelection::All;
  std::string RingNotice;
  bool Done = true;
  KeyNumber Count = 0;

  // Begins reading fileName after the keys in the list, each naming ring (when not empty)
  // as its file; false for a file that does not open, which the list's notice names.
  bool Open(const std::string& fileName, KeySelection which, const std::string& ring) {
    Part = std::make_unique<StreamedFile>();
    StreamedFile& p = *Part;
    if (!p.File.Open(fileName)) {
      // A FIFO, a directory or a device in the keyring's place says so, not "[0 Keys]".
      List.SetNotice(UnopenedText(fileName, p.File.OpenError()));
      Part.reset();
      return false;
    }
    List.SetNotice({});
    const bool shortKeyIds = PgpVersion == "2.3";
    p.Keybox = IsKeybox(p.File);
    if (!p.Keybox) {
      p.Reader = std::make_unique<RingReader>(p.File, List, shortKeyIds, std::string(), Now, nullptr,
                                              Count, ring);
      p.Reader->Begin(0, p.File.Size(), false);
      return true;
    }
    const std::string secretDir = which == KeySelection::SecretInHome
                                      ? JoinPath(DirectoryOf(fileName), "private-keys-v1.d")
                                      : std::string();
    // Read whole before the keys, as the first rows show what it says of them: a few
    // records a key, far less than the keybox.
    p.Trust.Load(JoinPath(DirectoryOf(fileName), "trustdb.gpg"));
    p.Reader = std::make_unique<RingReader>(p.File, List, shortKeyIds, secretDir, Now, &p.Trust, Count,
                                            ring);
    return true;
  }

  // Reads on in the file being read until keys keys are whole in the list; true once the
  // file is read.
  bool Step(KeyNumber keys) {
    StreamedFile& p = *Part;
    if (!p.Keybox) {
      const bool done = p.Reader->Step(keys);
      Count = p.Reader->Whole();
      return done;
    }
    // Blob by blob: the scan a few blobs ahead of the keys, each keyblock read whole.
    constexpr size_t ScanAhead = 256;
    while (p.Reader->Count() < keys && !p.Reader->Stopped()) {
      if (p.Block == p.Scan.Keyblocks.size()) {
        if (p.Scanned) break;
        p.Scanned = ScanKeyboxSome(p.File, p.Scan, p.ScanPos, ScanAhead);
        continue;
      }
      const KeyblockSpan& b = p.Scan.Keyblocks[p.Block++];
      p.Reader->ReadPackets(b.Start, b.End, true);
    }
    Count = p.Reader->Count();
    if (p.Reader->Count() < keys || p.Reader->Stopped()) {
      if (p.Scan.Damaged) List.SetNotice(Count > 0 ? DamagedText : UnusableText);
      return true;
    }
    return false;
  }
};

KeyringStream::KeyringStream(const std::string& fileName, KeyList& list, std::string_view pgpVersion,
                             KeySelection which, uint32_t now)
    : KeyringStream(std::string(), fileName, list, pgpVersion, which, now) {}

KeyringStream::KeyringStream(const std::string& classicRing, const std::string& keybox, KeyList& list,
                             std::string_view pgpVersion, KeySelection which, uint32_t now)
    : s_(std::make_unique<State>(list)) {
  State& s = *s_;
  s.PgpVersion = std::string(pgpVersion);
  s.Now = now != 0 ? now : static_cast<uint32_t>(std::time(nullptr));
  if (list.IsOccupied(1)) {
    s.Count = list.Count();
    return;
  }
  s.Done = false;
  if (classicRing.empty()) {
    s.Done = !s.Open(keybox, which, std::string());
    return;
  }
  // The PGP 2.x ring first (all its keys, whichever the keybox gives), then the keybox.
  s.Keybox = keybox;
  s.KeyboxKeys = which;
  s.Open(classicRing, KeySelection::All, classicRing);
}

KeyringStream::~KeyringStream() = default;

bool KeyringStream::Done() const { return s_->Done; }
KeyNumber KeyringStream::Count() const { return s_->Count; }

bool KeyringStream::ReadUntil(KeyNumber keys) {
  State& s = *s_;
  while (!s.Done) {
    if (s.Part && !s.Step(keys)) return false;
    if (s.Keybox.empty()) {
      s.Done = true;
      s.Part.reset();
      // The keybox's notice, when it has one, else the ring's.
      if (s.List.Notice().empty()) s.List.SetNotice(s.RingNotice);
      break;
    }
    // The ring is read: on to the keybox, its keys after the ring's.
    s.RingNotice = s.List.Notice();
    const std::string keybox = std::move(s.Keybox);
    s.Keybox.clear();
    if (!s.Open(keybox, s.KeyboxKeys, keybox)) s.Part.reset();
  }
  return true;
}

KeyNumber KeyringStream::ReadAll() {
  ReadUntil(UINT32_MAX);
  return Count();
}

KeyNumber ReadKeyring(const std::string& fileName, KeyList& list, std::string_view pgpVersion,
                      KeySelection which, uint32_t now) {
  return KeyringStream(fileName, list, pgpVersion, which, now).ReadAll();
}

KeyNumber ReadBothKinds(const std::string& classicRing, const std::string& keybox, KeyList& list,
                        std::string_view pgpVersion, KeySelection which) {
  return KeyringStream(classicRing, keybox, list, pgpVersion, which).ReadAll();
}

bool HasSecretInHome(const std::string& keybox, const KeyEntry& entry) {
  if (entry.BlockEnd <= entry.FilePos || entry.FilePos < 0) return false;
  ByteReader file;
  if (!file.Open(keybox)) return false;
  const auto end = static_cast<uint64_t>(entry.BlockEnd);
  if (end > file.Size()) return false;
  KeyList one;
  RingReader reader(file, one, false, JoinPath(DirectoryOf(keybox), "private-keys-v1.d"),
                    static_cast<uint32_t>(std::time(nullptr)));
  reader.ReadPackets(static_cast<uint64_t>(entry.FilePos), end, true);
  return reader.Count() == 1;
}

std::string SecretKeyring(PgpEnvironment& env) {
  const std::string& pubring = env.PublicRing();
  return IsKeyboxFile(pubring) ? pubring : env.SecretRing();
}

void ClearKeyList(KeyList& list, KeyNumber count) {
  for (KeyNumber i = 1; i <= count; ++i) list.Release(i);
}

}  // namespace wx

// One key as read from a keyring, and the key list: as many entries as the keyring holds
// (only memory bounds it), numbered from 1, owned by whoever filled it. A key's number in
// the list is how the browser, the tags and the extraction name it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {

// A key's number in the list, from 1.
using KeyNumber = uint32_t;

constexpr size_t MaxKeyText = 80;  // user IDs and the fingerprint text are cut to this
constexpr uint8_t MaxExtraUserIds = 5;

struct KeyEntry {
  int64_t FilePos = 0;   // the key packet's CTB
  int64_t BodyPos = 0;   // the first byte of its body
  int64_t BlockEnd = 0;  // the end of its keyblock in a keybox; 0 in a keyring (the file's end)
  bool IsSecret = false;
  uint16_t Bits = 0;     // bit count of the modulus; of an OpenPGP key as gpg gives it (the
                         // curve's size for elliptic-curve keys)
  uint32_t KeyId = 0;    // low 32 bits of n (of an OpenPGP key: of its 64-bit key ID);
                         // low 16 only with PGPVERSION 2.3
  uint32_t Created = 0;  // seconds since 1970-01-01 00:00 UTC
  std::string UserId;    // the first user ID after the key packet (of an OpenPGP key the
                         // primary one), empty when none
  uint8_t ExtraCount = 0;
  std::vector<std::string> ExtraUserIds;  // the next ones, five at most, in file order
                                          // (ExtraCount of them)
  std::string Fingerprint;  // empty until asked for; then kept until the list is cleared
  uint8_t Trust = 0;        // 7 for a secret key, 0 for a public one, or the first trust byte
  uint8_t Version = 3;      // 3 for PGP 2.x keys (versions 2 and 3), else 4, 5 or 6
  uint8_t Algorithm = 1;    // of an OpenPGP key: 1 RSA, 16 Elgamal, 17 DSA, 22 EdDSA, ...
  uint8_t Curve = 0;        // of an elliptic-curve key (curves.h); 0 for an unknown curve
  bool Revoked = false;     // a revocation signature of its own on the key
  uint32_t Expires = 0;     // when the key expires (seconds since 1970); 0: never
  // Of an OpenPGP key, as its certificate is judged (key_judgement.h):
  std::string RawUserId;       // the primary user ID's bytes where UserId shows them otherwise
                               // (decoded from UTF-8, or cut): what PGP is given
  uint8_t RevokedUserIds = 0;  // bit 0: UserId is revoked; bit i + 1: ExtraUserIds[i] is
  uint8_t Usage = 0;           // of the primary key (openpgp/certificate.h usage bits)
  uint8_t SubkeyCount = 0;     // up to 255
  uint32_t EncryptUntil = UINT32_MAX;  // till when a key of it (not revoked) may encrypt:
                                       // 0 none may, UINT32_MAX no expiry
  bool EncryptJudged = true;           // EncryptUntil is known (key_judgement.h JudgeEncryption)
  uint8_t Validity = NoValidity;       // of a keybox's key: gpg's validity from the home's
                                       // trust database (openpgp/trust_db.h)
  // The file the key was read from, set only in a list of two files (the PGP 2.x rings
  // beside a keybox: ReadBothKinds); empty: the list's one keyring.
  std::string Ring;
  static constexpr uint8_t NoValidity = 0xFF;
};

class KeyList {
 public:
  // Entry n (1..Count()); asking for an empty slot or a number outside the list is a
  // range check error.
  KeyEntry& operator[](KeyNumber n);
  const KeyEntry& operator[](KeyNumber n) const;
  bool IsOccupied(KeyNumber n) const;
  // The number of occupied slots counted from 1.
  KeyNumber Count() const;

  // Puts a new entry into slot n (at most one past the slots there are), releasing one
  // that a partial clear left there.
  void Put(KeyNumber n, std::unique_ptr<KeyEntry> entry);
  void Release(KeyNumber n);
  // Exchanges entries a and b (the sort moves references, never entries).
  void Swap(KeyNumber a, KeyNumber b);
  // The references of slots 1..Count() in order, for the sort; the caller keeps every
  // slot occupied.
  std::unique_ptr<KeyEntry>* Slots() { return slots_.data(); }

  // What the reader has to say about the file beside its keys (a damaged keybox); shown
  // when the list opens. Cleared with slot 1.
  const std::string& Notice() const { return notice_; }
  void SetNotice(std::string text) { notice_ = std::move(text); }

 private:
  std::vector<std::unique_ptr<KeyEntry>> slots_;
  KeyNumber occupied_ = 0;  // slots 1..occupied_ are occupied
  std::string notice_;
};

}  // namespace wx

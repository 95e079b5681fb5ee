// One key as read from a keyring, and the key list: at most 10,000 entries (as many as
// the tag set holds), numbered from 1, owned by whoever filled it. A key's number in the
// list is how the browser, the tags and the extraction name it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace wx {

constexpr size_t MaxKeyText = 80;  // user IDs and the fingerprint text are cut to this
constexpr uint8_t MaxExtraUserIds = 5;

struct KeyEntry {
  int64_t FilePos = 0;  // the key packet's CTB
  int64_t BodyPos = 0;  // the first byte of its body
  bool IsSecret = false;
  uint16_t Bits = 0;     // bit count of the modulus (version 4: of the first key number)
  uint32_t KeyId = 0;    // low 32 bits of n (of a version 4 key: of its 64-bit key ID);
                         // low 16 only with PGPVERSION 2.3
  uint32_t Created = 0;  // seconds since 1970-01-01 00:00 UTC
  std::string UserId;    // first user ID after the key packet, empty when none
  uint8_t ExtraCount = 0;
  std::array<std::string, MaxExtraUserIds> ExtraUserIds;  // user IDs 2 to 6
  std::string Fingerprint;  // empty until asked for; then kept until the list is cleared
  uint8_t Trust = 0;        // 7 for a secret key, 0 for a public one, or the first trust byte
  uint8_t Version = 3;      // 3 for PGP 2.x keys (versions 2 and 3), 4 for OpenPGP ones
  uint8_t Algorithm = 1;    // of a version 4 key: 1 RSA, 16 Elgamal, 17 DSA, ...
};

class KeyList {
 public:
  static constexpr uint16_t Capacity = 10000;

  // Entry n (1..Capacity); asking for an empty slot or a number outside the list is a
  // range check error.
  KeyEntry& operator[](uint16_t n);
  const KeyEntry& operator[](uint16_t n) const;
  bool IsOccupied(uint16_t n) const;
  // The number of occupied slots counted from 1.
  uint16_t Count() const;

  // Puts a new entry into slot n, releasing one that a partial clear left there.
  void Put(uint16_t n, std::unique_ptr<KeyEntry> entry);
  void Release(uint16_t n);
  // Exchanges entries a and b (the sort moves references, never entries).
  void Swap(uint16_t a, uint16_t b);

  // Set by the reader when the keyring held more keys than the list has slots, so that
  // the screens can say the list is not the whole keyring. Cleared with slot 1.
  bool Full() const { return full_; }
  void SetFull(bool full) { full_ = full; }

 private:
  std::array<std::unique_ptr<KeyEntry>, Capacity> slots_;
  bool full_ = false;
};

}  // namespace wx

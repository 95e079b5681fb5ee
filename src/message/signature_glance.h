// A message's signature at a glance: when the message holds a signed block (clear-signed,
// collared, or an armored signed message), the block Check signature would take is checked
// in the background by the PGP program's machine-readable check, and its verdict is put
// in a few words ("Good signature: Joe Sysop <2:999/5>", "BAD signature", "Signed by
// unknown key 0x1234ABCD"). Only a PGP program that answers for that check is asked to
// make it (wendax-pgp); with any other the words are never there.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/background_child.h"
#include "support/pgp_environment.h"
#include "support/scratch_file.h"
#include "support/settings.h"

namespace wx {

struct SignatureVerdict {
  enum class State { None, Good, ExpiredKey, RevokedKey, ExpiredSignature, Bad, NoKey, Unchecked };
  State What = State::Unchecked;
  std::string KeyId;     // 16 hexadecimal digits, or empty
  bool Valid = false;    // the signer's key is valid (certified, or one's own)
  std::u32string UserId;  // the signer's first user ID as the screens show it
};

// The check's one line ("SIGSTATUS STATE KEYID VALIDITY USERID"); Unchecked for anything
// else, so that nothing unreadable is ever taken for good.
SignatureVerdict ParseSignatureVerdict(std::string_view line);
// The verdict in words, at most room screen cells: the signer's name is cut so that what
// follows it ("(not certified)") always shows. Empty for None.
std::u32string SignatureWords(const SignatureVerdict& v, size_t room);

// The question the PGP program answers with SignatureFormat when it makes the check.
inline constexpr char SignatureStatusOption[] = "--signature-status";
inline constexpr char SignatureFormat[] = "wendax-pgp signature-status 1";

// One background check of the message at a time; its words when they are there.
class SignatureGlance {
 public:
  SignatureGlance(const PgpEnvironment& env, const Settings& settings)
      : env_(env), settings_(settings) {}

  // Starts the check of the message as it is now (an earlier one is dropped). False when
  // there is nothing to check: no signed block, no PGP program, or the block could not be
  // put aside.
  bool Start(const std::string& messageFile);
  // The pipe to wait on while the check runs; -1 when none runs.
  int Fd() const { return child_.Fd(); }
  // Takes what the check has written; true when its verdict came just now.
  bool Take();
  // Whether a verdict is there, and it: the words the screens show.
  const std::optional<SignatureVerdict>& Verdict() const { return verdict_; }
  // Whether the message has changed since the check started (its verdict is stale).
  bool MessageChanged() const;
  const std::string& MessageFile() const { return message_; }
  void Stop();
  // Stops and forgets the verdict.
  void Clear() {
    Stop();
    verdict_.reset();
  }

 private:
  enum class Step { Idle, Asking, Checking };
  bool StartChecking();

  const PgpEnvironment& env_;
  const Settings& settings_;
  std::string message_;
  std::optional<ScratchFile> block_;
  BackgroundChild child_;
  Step step_ = Step::Idle;
  std::optional<SignatureVerdict> verdict_;
  struct Stamp {
    uint64_t Device = 0, Inode = 0, Size = 0;
    int64_t ModifiedS = 0, ModifiedNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  static std::optional<Stamp> StampOf(const std::string& file);
  std::optional<Stamp> stamp_;
};

}  // namespace wx

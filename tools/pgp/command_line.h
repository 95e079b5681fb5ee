// The PGP 2.6 command line: option letters, +keyword settings and plain arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wx::pgp {

enum class Operation {
  None,                // a file alone: check, decrypt, or add the keys it holds
  Sign,                // -s (with -a / -t / +clearsig)
  Encrypt,             // -e
  SignEncrypt,         // -se
  KeyGenerate,         // -kg
  KeyAdd,              // -ka
  KeyView,             // -kv, -kvc (fingerprints)
  KeyCheck,            // -kc
  KeyRemove,           // -kr
  KeyRemoveSignature,  // -krs
  KeySign,             // -ks
  KeyEdit,             // -ke
  Help,
};

struct CommandLine {
  Operation operation = Operation::None;
  bool armor = false;
  bool text = false;
  bool clearsig = false;
  bool fingerprints = false;  // -kvc
  bool more = false;          // -kvm, -kcm: the listing a screenful at a time
  bool batchmode = false;
  bool force = false;
  int verbose = 1;
  std::optional<std::string> passphrase;     // -z
  std::optional<std::string> user;           // -u
  std::optional<std::string> output;         // -o
  std::vector<std::string> recipient_files;  // -@
  std::optional<std::string> pubring;        // +pubring=
  std::optional<std::string> secring;        // +secring=
  std::optional<std::string> myname;         // +myname=
  std::vector<std::string> args;             // file, then recipients / user ID / keyring
};

// Throws PgpFailure(BadArguments) with PGP's kind of message on anything it does not know.
CommandLine ParseCommandLine(const std::vector<std::string>& argv);

extern const char HelpText[];

}  // namespace wx::pgp

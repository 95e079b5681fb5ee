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
  Version,          // --version
  SignatureStatus,  // --signature-status [file]: one machine-readable line
};

struct CommandLine {
  pgp::Operation Operation = Operation::None;
  bool Armor = false;
  bool Text = false;
  bool Clearsig = false;
  bool Fingerprints = false;  // -kvc
  bool More = false;          // -kvm, -kcm: the listing a screenful at a time
  bool Batchmode = false;
  bool Force = false;
  bool Filter = false;  // -f: the message from stdin, the result to stdout
  int Verbose = 1;
  std::optional<std::string> Passphrase;     // -z
  int PassPhraseArg = -1;                    // its index in argv (counted from argv[1])
  std::optional<std::string> User;           // -u
  std::optional<std::string> Output;         // -o
  std::vector<std::string> RecipientFiles;  // -@
  std::optional<std::string> Pubring;        // +pubring=
  std::optional<std::string> Secring;        // +secring=
  std::optional<std::string> Myname;         // +myname=
  // The file (for -f a stand-in, FilterInput), then recipients / user ID / keyring. User
  // IDs are taken by position: one that looks like an option ("-kr", "-o x") is a user ID.
  std::vector<std::string> Args;
};

// args[0] of a -f run: the message comes from stdin.
inline constexpr char FilterInput[] = "-";

// Whether the result goes to stdout (-f, or -o -): then the talk goes to stderr.
bool OutputToStdout(const CommandLine& c);

// Throws PgpFailure(BadArguments) with PGP's kind of message on anything it does not know.
CommandLine ParseCommandLine(const std::vector<std::string>& argv);

extern const char HelpText[];

}  // namespace wx::pgp

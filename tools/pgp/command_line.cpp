/*
 * Turns the arguments into a CommandLine in one pass from left to right, where what came before
 * decides how the next argument is read: the one after -kr is a user ID even when it starts with a
 * dash. Clusters such as -sea only set flags; after the loop these are joined into one Operation
 * and checked for combinations that exclude each other. Keywords go through ParseKeyword and -k
 * options through KeyOperation. The first error throws PgpFailure from Bad, so the caller never
 * gets a half-filled result.
 */
#include "command_line.h"

#include <algorithm>
#include <cctype>

#include "exit_codes.h"

namespace wx::pgp {
namespace {

std::string Lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for the negative values a plain
  // char may hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Being noreturn, it can end OnOff and KeyOperation, which then need no return value after it.
[[noreturn]] void Bad(const std::string& text) {
  throw PgpFailure{BadArguments, text};
}

// A bare keyword means on, so +force equals +force=on. With "+force=" there is a value, an empty
// one, and it is refused.
bool OnOff(const std::string& key, const std::string& value, bool hasValue) {
  if (!hasValue) return true;
  std::string v = Lower(value);
  if (v == "on" || v == "yes" || v == "1") return true;
  if (v == "off" || v == "no" || v == "0") return false;
  Bad("Invalid value '" + value + "' for keyword '" + key + "'.");
}

// word comes without its plus sign. It is split at the first '=' and only the key is lowered, so
// "PubRing=/A=b" sets Pubring to "/A=b" with its case kept.
void ParseKeyword(CommandLine& c, const std::string& word) {
  size_t eq = word.find('=');
  bool hasValue = eq != std::string::npos;
  std::string key = Lower(word.substr(0, eq));
  std::string value = hasValue ? word.substr(eq + 1) : "";
  if (key == "batchmode") {
    c.Batchmode = OnOff(key, value, hasValue);
  } else if (key == "force") {
    c.Force = OnOff(key, value, hasValue);
  } else if (key == "armor") {
    c.Armor = OnOff(key, value, hasValue);
  } else if (key == "clearsig") {
    c.Clearsig = OnOff(key, value, hasValue);
  } else if (key == "textmode") {
    c.Text = OnOff(key, value, hasValue);
  } else if (key == "verbose") {
    // The limit of two digits keeps std::stoi in range; 0 to 99 are accepted.
    if (!hasValue || value.empty() || value.size() > 2 ||
        !std::all_of(value.begin(), value.end(), ::isdigit)) {
      Bad("Invalid value '" + value + "' for keyword 'verbose'.");
    }
    c.Verbose = std::stoi(value);
  } else if (key == "pubring" && hasValue) {
    c.Pubring = value;
  } else if (key == "secring" && hasValue) {
    c.Secring = value;
  } else if (key == "myname" && hasValue) {
    c.Myname = value;
  } else {
    // Keywords that need a value, such as pubring, also end here when they come without '='.
    Bad("Unknown keyword: '" + word + "'.");
  }
}

Operation KeyOperation(const std::string& letters, CommandLine& c) {
  // letters follow the k; a trailing m pages the listing on the screen.
  std::string l = letters;
  // "vcm" becomes "vc" with More set. The size test leaves a lone "m" as it is, so -km is refused
  // as an unknown key option under its own name.
  if (l.size() > 1 && l.back() == 'm') {
    l.pop_back();
    c.More = true;
  }
  if (l == "g") return Operation::KeyGenerate;
  if (l == "a") return Operation::KeyAdd;
  if (l == "v" || l == "vm") return Operation::KeyView;
  if (l == "vc" || l == "vcm") {
    c.Fingerprints = true;
    return Operation::KeyView;
  }
  if (l == "c") return Operation::KeyCheck;
  if (l == "r") return Operation::KeyRemove;
  if (l == "rs") return Operation::KeyRemoveSignature;
  if (l == "s") return Operation::KeySign;
  if (l == "e") return Operation::KeyEdit;
  Bad("Unknown key option: '-k" + letters + "'.");
}

// Operations whose first argument after the option is a user ID (or, for -kv and -kc,
// a filter that is one); Add and Generate take none.
bool TakesUserId(Operation op) {
  switch (op) {
    case Operation::KeyView:
    case Operation::KeyCheck:
    case Operation::KeyRemove:
    case Operation::KeyRemoveSignature:
    case Operation::KeySign:
    case Operation::KeyEdit:
      return true;
    default:
      return false;
  }
}

// After the file of -e, an argument is still an option only when it is a cluster of the
// letters that may follow the file (a, t, m, and o, u, z with their value); anything else
// begins the recipients.
bool OptionAfterFile(const std::string& a) {
  if (a.size() < 2 || a[0] != '-') return false;
  if (a[1] == '@') return true;
  // "-at" is still an option here, while "-sales" holds letters outside the set and so begins the
  // recipients.
  return a.find_first_not_of("atmouz", 1) == std::string::npos;
}

}  // namespace

bool OutputToStdout(const CommandLine& c) {
  return c.Filter || (c.Output && *c.Output == "-");
}

// argv must start at the first real argument, without the program's name, since index 0 is parsed
// like the others. The tests in the loop go from the most binding to the least: a pending user ID,
// then recipients, then options, so moving one changes what an argument means.
CommandLine ParseCommandLine(const std::vector<std::string>& argv) {
  CommandLine c;
  bool sign = false, encrypt = false, keyOp = false;
  bool userIdNext = false;  // the argument after -kr, -ks, ... is the user ID
  bool recipients = false;  // from the first recipient of -e on, every argument is one
  bool status = false;      // --signature-status
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    // Takes the following argument and moves i past it, while a stays bound to the cluster. In
    // "-uo me out", u therefore gets "me" and o gets "out".
    auto next = [&](const char* what) -> std::string {
      if (i + 1 >= argv.size()) Bad(std::string("Option -") + what + " needs an argument.");
      return argv[++i];
    };
    if (userIdNext) {
      userIdNext = false;
      // -kv and -kc may go without a user ID and straight on with a +keyword.
      bool optionalId = c.Operation == Operation::KeyView || c.Operation == Operation::KeyCheck;
      // With "-kv +verbose=2" the keyword falls through to the tests below. userIdNext is already
      // cleared, so the argument after the keyword is read in the ordinary way, not as a user ID.
      if (!optionalId || a.empty() || a[0] != '+') {
        c.Args.push_back(a);
        continue;
      }
    }
    if (recipients) {
      c.Args.push_back(a);
      continue;
    }
    // Recipients can begin only once the input is known, either as the first entry of Args or
    // through -f. In "-ea file Bob -x", file is stored further down, Bob starts the recipients and
    // -x is then one too. For the same reason "-e file --help" takes --help as a recipient.
    if (encrypt && (c.Filter || !c.Args.empty()) && !a.empty() && a[0] != '+' &&
        !OptionAfterFile(a)) {
      recipients = true;
      c.Args.push_back(a);
      continue;
    }
    // Returns at once: later arguments are not looked at, and the checks after the loop do not
    // run.
    if (a == "--help" || a == "-h" || a == "-?") {
      c.Operation = Operation::Help;
      return c;
    }
    if (a == "--version") {
      c.Operation = Operation::Version;
      return c;
    }
    if (a == "--signature-status") {
      status = true;
      continue;
    }
    // A lone "+" is too short for a keyword and ends up among the plain arguments.
    if (a.size() > 1 && a[0] == '+') {
      ParseKeyword(c, a.substr(1));
      continue;
    }
    if (a.size() > 1 && a[0] == '-' && a[1] == '@') {
      // Takes the list file either attached, as in -@list, or as the next argument. The option may
      // be repeated, and each file is kept in order.
      c.RecipientFiles.push_back(a.size() > 2 ? a.substr(2) : next("@"));
      continue;
    }
    // An empty argument and a lone "-" count as plain arguments, not as options.
    if (a.size() < 2 || a[0] != '-') {
      c.Args.push_back(a);
      continue;
    }
    if (a[1] == '-') Bad("Unknown option: '" + a + "'.");
    if (a[1] == 'k') {
      // Sees only conflicts with what came earlier, including a second -k option; the check after
      // the loop catches -s or -e following a key option.
      if (keyOp || sign || encrypt) Bad("Conflicting options: '" + a + "'.");
      keyOp = true;
      c.Operation = KeyOperation(a.substr(2), c);
      userIdNext = TakesUserId(c.Operation);
      continue;
    }
    for (size_t j = 1; j < a.size(); ++j) {
      switch (a[j]) {
        case 's':
          sign = true;
          break;
        case 'e':
          encrypt = true;
          break;
        case 'a':
          c.Armor = true;
          break;
        case 't':
          c.Text = true;
          break;
        case 'm':
          break;  // shown on screen as well: the output file is written anyway
        case 'f':
          c.Filter = true;
          break;
        case 'z':
          c.Passphrase = next("z");
          // next has already advanced i, so this is the index of the pass phrase itself in argv,
          // not of the -z before it.
          c.PassPhraseArg = static_cast<int>(i);
          break;
        case 'u':
          c.User = next("u");
          break;
        case 'o':
          c.Output = next("o");
          break;
        case 'h':
          c.Operation = Operation::Help;
          return c;
        default:
          Bad(a.size() == 2 ? "Unknown option: '" + a + "'."
                            : std::string("Unknown option letter '") + a[j] + "' in '" + a + "'.");
      }
    }
  }
  if (keyOp && (sign || encrypt)) Bad("Key options cannot be mixed with -s or -e.");
  // When neither flag is set, Operation keeps what a key option gave it, or else its default.
  if (sign && encrypt) {
    c.Operation = Operation::SignEncrypt;
  } else if (sign) {
    c.Operation = Operation::Sign;
  } else if (encrypt) {
    c.Operation = Operation::Encrypt;
  }
  // Can be checked only here, because -@ may come before the -e that it belongs to.
  if (!c.RecipientFiles.empty() && !encrypt) Bad("-@ is only used with -e.");
  if (status) {
    if (keyOp || sign || encrypt || c.Filter) Bad("--signature-status checks a file, nothing else.");
    // It runs unseen: no question, no talk.
    c.Operation = Operation::SignatureStatus;
    // Set after the loop, so that these win over a +batchmode=off or +verbose=2 given anywhere on
    // the line.
    c.Batchmode = true;
    c.Verbose = 0;
  }
  if (c.Filter) {
    if (keyOp) Bad("-f is not used with key options.");
    if (c.Output) Bad("-f writes to standard output: -o is not used with it.");
    // Goes in front, where the file name stands in the other forms: "-fe Bob" gives FilterInput,
    // then Bob. During the loop c.Filter itself stood for the file, so that Bob was already taken
    // as a recipient.
    c.Args.insert(c.Args.begin(), FilterInput);
  }
  return c;
}

// One string joined from adjacent literals, so each line needs its own newline at the end. It
// lists the options and keywords that the parser above accepts, and a change to either has to be
// made in both.
const char HelpText[] =
    "wendax-pgp: the PGP 2.6 command line; GnuPG 1.4 (gpg1) or GnuPG 2 (gpg) does the work.\n"
    "\n"
    "Usage:\n"
    "  wendax-pgp -sa  file [-o out] [-u userid]          armored signed message\n"
    "  wendax-pgp -sat +clearsig=on file [-o out] [-u userid]   clear signature\n"
    "  wendax-pgp -ea  file [-o out] [-@listfile] userid...     encrypt\n"
    "  wendax-pgp -sea file [-o out] [-u userid] [-@listfile] userid...\n"
    "  wendax-pgp file [-o out]      check a signature, decrypt, or add the keys in file\n"
    "  wendax-pgp -ka keyfile [keyring]                  add keys to a keyring\n"
    "  wendax-pgp -kg                                    generate a key (OpenPGP version 4)\n"
    "  wendax-pgp -kv[c][m] [userid] [keyring]          view keys [with fingerprints]\n"
    "  wendax-pgp -kc[m] [userid] [keyring]             check key signatures\n"
    "  wendax-pgp -kr userid [keyring]                  remove a key\n"
    "  wendax-pgp -krs userid [keyring]                 remove signatures from a key\n"
    "  wendax-pgp -ks userid [-u signer]                certify (sign) a key\n"
    "  wendax-pgp -ke userid                            edit user ID or pass phrase\n"
    "  wendax-pgp -f[s][e][a][t] [userid...] < in > out  filter: stdin to stdout\n"
    "  wendax-pgp --version                     versions of wendax-pgp, gpg1, gpg\n"
    "  wendax-pgp --signature-status file       the first signed block's state, one line\n"
    "\n"
    "-o - writes the result to stdout. User IDs are taken by their place: the\n"
    "argument after -kr, -krs, -ks, -ke, -kv, -kc, -u is one, and with -e every\n"
    "argument from the first recipient on; options and keywords go before them.\n"
    "User IDs are matched as case-insensitive parts of a key's user ID, or as 0x and the\n"
    "last hexadecimal digits of a key ID. A -@ list file holds one user ID or 0x key ID\n"
    "per line. Options: -z passphrase, +batchmode, +force, +verbose=n (0 quiet, 2 shows\n"
    "the gpg1 commands), +armor=on, +textmode=on, +clearsig=on/off, +pubring=, +secring=,\n"
    "+myname=. PGPPATH names the key directory (default ~/.pgp); its config.txt gives\n"
    "MyName, PubRing and SecRing. PGPPASS, when set, is the pass phrase. With m, a key\n"
    "listing on a terminal stops after each screenful: a key shows the next, q or Esc\n"
    "ends it.\n"
    "\n"
    "Engine: when PubRing (or +pubring=) names a GnuPG 2 keybox (a file that starts\n"
    "with a keybox header, such as ~/.gnupg/pubring.kbx), GnuPG 2 (gpg) does the work,\n"
    "with that file's directory as its home; its agent keeps the pass phrase for its\n"
    "usual time, and a cached one is not asked again. Otherwise gpg1 does, on the PGP\n"
    "2.x keyrings.\n"
    "\n"
    "Exit codes (1 to 33 are PGP 2.6's; wendax-pgp's own are 24 and 50 to 59, none\n"
    "of them a code Wendax gives its own results):\n"
    "   0  success\n"
    "   1  invalid file: a damaged keyring, or a key block without keys; or an\n"
    "      existing output file kept (answer no, or +batchmode without +force)\n"
    "   2  file not found: input, keyring, recipient list or the PGPPATH directory\n"
    "   3  unknown file: the input holds nothing that PGP can read\n"
    "   4  a question must be answered or a pass phrase given, but +batchmode is set\n"
    "      (no -z, no PGPPASS) or there is no terminal\n"
    "   5  bad arguments: unknown option or keyword, bad recipient list line\n"
    "   6  interrupted\n"
    "   7  out of memory, no pipe or process, or gpg1 cannot be started\n"
    "  10  key generation failed\n"
    "  11  the key named for a key command does not exist\n"
    "  12  adding keys failed\n"
    "  14  editing the key failed\n"
    "  15  viewing the keyring failed\n"
    "  16  removing the key failed\n"
    "  17  a key signature does not verify (-kc)\n"
    "  18  certifying the key failed\n"
    "  19  removing the signature failed\n"
    "  20  signing failed: no secret key, bad pass phrase\n"
    "  21  a recipient has no public key, or its key cannot encrypt\n"
    "  22  encryption failed\n"
    "  24  the recipients mix PGP 2.x keys and newer keys: no message serves both\n"
    "  30  a signature does not verify\n"
    "  31  decryption impossible: no secret key for it, bad pass phrase\n"
    "  32  decryption failed: damaged message\n"
    "  50  the keybox needs gpg (GnuPG 2), which is not installed\n"
    "  51  gpg refused the home or keybox, or gpg-agent the pass phrase; gpg or gpg1\n"
    "      hung, or died\n"
    "  52  a recipient's key is not valid and was not accepted: nothing encrypted\n"
    "  53  a recipient's key has expired, has been revoked or is disabled\n"
    "  54  a key ID names more than one key: name it by its whole fingerprint\n";

}  // namespace wx::pgp

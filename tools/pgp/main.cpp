// wendax-pgp: PGP 2.6's command line on top of gpg1, so that Wendax (and anyone who wants
// PGP 2.x keyrings and messages) has a real PGP to run on Linux.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "exit_codes.h"
#include "gpg2_engine.h"
#include "pgp_env.h"
#include "session.h"
#include "terminal_io.h"

int main(int argc, char** argv) {
  using namespace wx::pgp;
  std::vector<std::string> args(argv + 1, argv + argc);
  InstallInterruptHandler();
  signal(SIGPIPE, SIG_IGN);  // gpg1 may end before it has read all we send it
  int code = kOk;
  try {
    CommandLine c = ParseCommandLine(args);
    if (c.operation == Operation::kHelp) {
      std::cout << kHelpText;
      return kOk;
    }
    if (c.verbose > 0) {
      std::cout << "wendax-pgp - PGP 2.6 command line, cryptography by " << EngineName(c) << "\n"
                << std::flush;
    }
    if (c.operation == Operation::kNone && c.args.empty()) {
      std::cout << "\nFor a usage summary, type:  wendax-pgp --help\n";
      return kBadArguments;
    }
    Session session(c, LoadPgpEnv(c));
    if (UsesGnupg2(session.env())) return RunOnGnupg2(session);
    switch (c.operation) {
      case Operation::kNone:
        code = DoCheckOrDecrypt(session);
        break;
      case Operation::kSign:
      case Operation::kEncrypt:
      case Operation::kSignEncrypt:
        code = DoMessage(session);
        break;
      default:
        code = DoKeyCommand(session);
        break;
    }
  } catch (const PgpFailure& f) {
    std::cout << "\n" << f.text << "\n" << std::flush;
    code = f.code;
  } catch (const std::exception& e) {
    std::cout << "\nError: " << e.what() << "\n" << std::flush;
    code = kOutOfMemory;
  }
  return code;
}

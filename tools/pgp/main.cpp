// wendax-pgp: PGP 2.6's command line on top of gpg1, so that Wendax (and anyone who wants
// PGP 2.x keyrings and messages) has a real PGP to run on Linux.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "exit_codes.h"
#include "pgp_env.h"
#include "session.h"
#include "terminal_io.h"

int main(int argc, char** argv) {
  using namespace wx::pgp;
  std::vector<std::string> args(argv + 1, argv + argc);
  InstallInterruptHandler();
  signal(SIGPIPE, SIG_IGN);  // gpg1 may end before it has read all we send it
  int code = Ok;
  try {
    CommandLine c = ParseCommandLine(args);
    if (c.Operation == Operation::Help) {
      std::cout << HelpText;
      return Ok;
    }
    if (c.Verbose > 0) {
      std::cout << "wendax-pgp - PGP 2.6 command line, cryptography by GnuPG 1.4\n" << std::flush;
    }
    if (c.Operation == Operation::None && c.Args.empty()) {
      std::cout << "\nFor a usage summary, type:  wendax-pgp --help\n";
      return BadArguments;
    }
    Session session(c, LoadPgpEnv(c));
    switch (c.Operation) {
      case Operation::None:
        code = DoCheckOrDecrypt(session);
        break;
      case Operation::Sign:
      case Operation::Encrypt:
      case Operation::SignEncrypt:
        code = DoMessage(session);
        break;
      default:
        code = DoKeyCommand(session);
        break;
    }
  } catch (const PgpFailure& f) {
    std::cout << "\n" << f.Text << "\n" << std::flush;
    code = f.Code;
  } catch (const std::exception& e) {
    std::cout << "\nError: " << e.what() << "\n" << std::flush;
    code = OutOfMemory;
  }
  return code;
}

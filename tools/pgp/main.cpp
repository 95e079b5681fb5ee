// wendax-pgp: PGP 2.6's command line on top of gpg1, so that Wendax (and anyone who wants
// PGP 2.x keyrings and messages) has a real PGP to run on Linux.
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "engine.h"
#include "engine_set.h"
#include "engines.h"
#include "exit_codes.h"
#include "pgp_env.h"
#include "scratch_dir.h"
#include "secret.h"
#include "signature_status.h"
#include "session.h"
#include "terminal_io.h"

#ifndef WX_PGP_VERSION
#define WX_PGP_VERSION "1.0.0"
#endif

namespace {

void PrintVersion() {
  std::cout << "wendax-pgp " WX_PGP_VERSION " - the PGP 2.6 command line\n";
  for (const wx::pgp::EngineVersion& e : wx::pgp::FindEngines()) {
    std::cout << "  " << e.Program << ": "
              << (e.Version.empty() ? std::string("not found") : "GnuPG " + e.Version) << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace wx::pgp;
  std::vector<std::string> args(argv + 1, argv + argc);
  InstallInterruptHandler();
  signal(SIGPIPE, SIG_IGN);  // gpg may end before it has read all we send it
  int code = Ok;
  try {
    CommandLine c = ParseCommandLine(args);
    if (c.PassPhraseArg >= 0) {
      // -z's pass phrase is kept only in the session's locked memory; the other copies
      // go, and with them what ps shows of it from now on.
      WipeString(args[c.PassPhraseArg]);
      WipeBytes(argv[c.PassPhraseArg + 1], std::strlen(argv[c.PassPhraseArg + 1]));
    }
    if (c.Operation == Operation::Help) {
      std::cout << HelpText;
      return Ok;
    }
    if (c.Operation == Operation::Version) {
      PrintVersion();
      return Ok;
    }
    if (c.Operation == Operation::SignatureStatus) {
      if (c.Args.empty()) {
        std::cout << SignatureStatusFormat << "\n";
        return Ok;
      }
      TalkOnStderr();  // stdout carries the one line
    }
    if (OutputToStdout(c)) TalkOnStderr();
    if (c.Verbose > 0) {
      Say(std::string("wendax-pgp - PGP 2.6 command line, cryptography by ") + EngineName(c) +
          "\n");
    }
    if (c.Operation == Operation::None && c.Args.empty()) {
      std::cerr << "\nFor a usage summary, type:  wendax-pgp --help\n";
      return BadArguments;
    }
    PgpEnv env = LoadPgpEnv(c);
    RemoveStaleScratchDirectories(TempDirectory());  // what killed runs left
    Session session(c, std::move(env));
    if (c.Passphrase) WipeString(*c.Passphrase);
    EngineSet engines(session);
    switch (c.Operation) {
      case Operation::None:
        code = DoCheckOrDecrypt(engines);
        break;
      case Operation::Sign:
      case Operation::Encrypt:
      case Operation::SignEncrypt:
        code = DoMessage(engines);
        break;
      case Operation::SignatureStatus:
        code = DoSignatureStatus(engines);
        break;
      default:
        code = DoKeyCommand(engines);
        break;
    }
  } catch (const PgpFailure& f) {
    std::cout << std::flush;
    std::cerr << "\n" << Printable(f.Text) << "\n" << std::flush;
    code = f.Code;
  } catch (const std::exception& e) {
    std::cout << std::flush;
    std::cerr << "\nError: " << e.what() << "\n" << std::flush;
    code = OutOfMemory;
  }
  return code;
}

// The one way wendax-pgp runs gpg1 and gpg: a locale-free environment, machine-readable
// status on a pipe, answers on a command channel, the pass phrase on a pipe of its own,
// an idle timeout, Ctrl-C honoured, and every descriptor closed on every path.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exit_codes.h"
#include "secret.h"

namespace wx::pgp {

// The child's end of each channel; the caller names them in the child's arguments
// (--status-fd 3, --passphrase-fd 4, --command-fd 5).
inline constexpr int ChildStatusFd = 3;
inline constexpr int ChildPassphraseFd = 4;
inline constexpr int ChildCommandFd = 5;

struct GpgResult {
  int ExitCode = 0;
  std::vector<std::string> Status;  // "[GNUPG:] " lines without that prefix
  std::string Err;                  // what the child wrote on stderr (not in interactive runs)
  std::string Out;                  // and on stdout

  bool Has(const std::string& keyword) const;
  // The words after keyword on its first status line, or nullopt.
  std::optional<std::string> Arg(const std::string& keyword) const;
};

// An answer on the command channel: a plain line, or a pass phrase written straight from
// its locked memory.
struct Answer {
  Answer(std::string line) : Text(std::move(line)) {}            // NOLINT: converts
  Answer(const char* line) : Text(line) {}                       // NOLINT: converts
  Answer(const Secret& passPhrase) : PassPhrase(&passPhrase) {}  // NOLINT: converts
  std::string Text;
  const Secret* PassPhrase = nullptr;
};

// Sees every status line (without the prefix) and answers the child's questions
// (GET_LINE, GET_BOOL, GET_HIDDEN); nullopt to a question closes the command channel, and
// the child gives up. Answers to other lines are ignored.
using Converser = std::function<std::optional<Answer>(const std::string&)>;

struct ChildRun {
  std::vector<std::string> Args;       // the program first
  const Secret* Passphrase = nullptr;  // written on ChildPassphraseFd when set
  bool CommandChannel = false;         // ChildCommandFd carries the answers of Converse
  Converser Converse;
  // The child talks to the user on the terminal itself: stdin, stdout and stderr stay
  // ours, it stays in our process group (it reads the keyboard), and no idle timeout.
  bool Interactive = false;
  int IdleSeconds = 300;  // silent this long, and not waiting for us: it hangs
  // A Ctrl-C (or TERM, HUP) does not stop the child: it is let finish, and the caller,
  // seeing Interrupted(), undoes what it made (a key half made is worse than one removed).
  bool FinishOnInterrupt = false;
  std::string Name;  // "gpg1", "gpg": for the messages
  // When the program cannot be started at all.
  ExitCode MissingCode = FileNotFound;
  std::string MissingText;
  int Verbose = 1;                    // 2 shows the command and the child's stderr
  std::vector<std::string> ExtraEnv;  // "NAME=value" added to ChildEnvironment()
  // Descriptors of ours (10 and up) the child keeps under the same numbers, to read as
  // /proc/self/fd/N: a file we have opened and checked is the one it reads.
  std::vector<int> Inherited;
};

// Runs the child to its end. Throws PgpFailure when it cannot be started (MissingCode),
// hangs, dies of a signal, or on Ctrl-C (the child is stopped first).
GpgResult RunChild(const ChildRun& run);

// Writes bytes and a line end to fd in one writev: a pass phrase is never copied into a
// buffer to get its line end.
void WriteLine(int fd, std::string_view bytes);

// Our environment without locale, time zone, GnuPG home, agent or PGPPASS settings, then
// LC_ALL=C, LANGUAGE=C and TZ=UTC: gpg's messages and dates come out the same everywhere.
std::vector<std::string> ChildEnvironment();

}  // namespace wx::pgp

// How a run of wendax ends: its exit status, from the table of the man page (EXIT STATUS),
// and the one line for standard error that says why, written once the terminal has been
// given back. A normal Quit is 0, whatever PGP answered inside the run: that was shown.
#pragma once

#include <string>

namespace wx {

namespace exit_status {
constexpr int Done = 0;              // Quit, the usage text, --help, --version, start declined
constexpr int NoTerminal = 1;        // not a terminal, or one that cannot place the cursor
constexpr int MessageNotFound = 2;   // the message file is missing or cannot be read
constexpr int NoPgp = 3;             // PGPPATH not set, or no PGP program in it
constexpr int TerminalTooSmall = 4;  // smaller than 80 x 25, and the notice was left
constexpr int FatalError = 5;        // a fatal run-time error; ERR.LOG tells more
constexpr int DamagedFile = 6;       // a file of Wendax's own (GROUPS.DAT) is damaged
// Ended by a signal: 128 + its number, as the shell reports it (a crash writes ERR.LOG).
}  // namespace exit_status

struct RunEnd {
  int Status = exit_status::Done;
  std::string Reason;  // without the "wendax: " in front; empty: nothing to say
};

// The line for standard error, "wendax: " and the reason, its control characters shown as
// "?"; empty when there is none.
std::string RunEndLine(const RunEnd& end);

// The reason given after a fatal error: its number and where ERR.LOG is (an empty path:
// none could be written).
std::string FatalErrorReason(int number, const std::string& logPath);

// Why the message file cannot be taken, for that line: "PATH: not found", "PATH: not a
// regular file", or the system's word for the failure of opening it now.
std::string MessageFileReason(const std::string& path);

}  // namespace wx

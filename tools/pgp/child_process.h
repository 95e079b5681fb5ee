// What gpg1 and gpg both need around fork and exec: a locale-free environment, exec's
// string arrays, reading its pipes, the exit status, and the status lines out of what came
// on --status-fd.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace wx::pgp {

// Our environment without locale, time zone, GnuPG home, agent or PGPPASS settings, then
// LC_ALL=C, LANGUAGE=C and TZ=UTC: gpg's messages and dates come out the same everywhere.
std::vector<std::string> ChildEnvironment();

// Pointers into strings, ending in nullptr, as execvp and environ want them; strings must
// outlive the result.
std::vector<char*> ExecArray(std::vector<std::string>& strings);

// Waits for pid (through EINTR); its exit code, or 128 + the signal that ended it.
// wstatus receives the raw status.
int ReapChild(pid_t pid, int& wstatus);

// Reads what poll found ready on f into sink; at its end closes f (fd -1) and counts
// openFds down. True when bytes came.
bool ReadReady(pollfd& f, std::string& sink, int& openFds);

// The "[GNUPG:] " lines of statusText without that prefix; other lines are dropped.
std::vector<std::string> StatusLines(const std::string& statusText);

}  // namespace wx::pgp

/*
 * Moves message bytes in and out whole: input is collected to its end before it is returned, and a
 * result is complete before writing starts. Named files go through the shared file helpers, while
 * stdin and stdout use plain read and write calls in loops that go on after a signal or a short
 * transfer.
 */
#include "message_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "exit_codes.h"
#include "pgp_env.h"
#include "session.h"
#include "terminal_io.h"

namespace wx::pgp {

std::string ReadMessage(const CommandLine& c, const std::string& input) {
  if (!c.Filter) {
    if (!FileExists(input)) throw PgpFailure{FileNotFound, "File '" + input + "' does not exist."};
    return ReadFile(input);
  }
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) {
      ThrowIfInterrupted();  // Ctrl-C ends a filter that waits for its input
      continue;
    }
    if (n < 0) {
      throw PgpFailure{FileNotFound,
                       std::string("Cannot read standard input: ") + std::strerror(errno)};
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  return data;
}

std::string LiteralName(const CommandLine& c, const std::string& input) {
  return c.Filter ? "stdin" : BaseName(input);
}

bool IsStdout(const std::string& output) {
  // FilterInput is also what OutputName returns for stdout, so comparing names is enough.
  return output == FilterInput;
}

void WriteResult(const std::string& output, const std::string& data) {
  if (!IsStdout(output)) {
    WriteFileAtomically(output, data);
    return;
  }
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(STDOUT_FILENO, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) {
      ThrowIfInterrupted();
      continue;
    }
    if (n <= 0) {
      throw PgpFailure{InvalidFile,
                       std::string("Cannot write to standard output: ") + std::strerror(errno)};
    }
    // write may take only part of the data; the next turn starts at the first byte not yet
    // written.
    done += static_cast<size_t>(n);
  }
}

}  // namespace wx::pgp

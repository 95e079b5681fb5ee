/*
 * Brings a message in and puts its result out, whether a file or a standard stream is at the other
 * end. Reading goes by the -f switch, writing by the output name alone. MoveResult tries to rename
 * gpg's file into place and otherwise hands its contents to WriteResult, which needs the whole
 * result in memory.
 */
#include "message_io.h"

#include <sys/stat.h>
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
  return output == FilterInput;
}

void WriteResult(const std::string& output, const std::string& data) {
  if (!IsStdout(output)) {
    WriteFileAtomically(output, data, false);
    return;
  }
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(STDOUT_FILENO, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) {
      ThrowIfInterrupted();
      continue;
    }
    // main ignores SIGPIPE, so a reader that has gone shows up here as an error. A return of 0
    // counts as failure too, or the loop might never end.
    if (n <= 0) {
      throw PgpFailure{InvalidFile,
                       std::string("Cannot write to standard output: ") + std::strerror(errno)};
    }
    done += static_cast<size_t>(n);
  }
}

}  // namespace wx::pgp

namespace wx::pgp {

void MoveResult(const std::string& output, const std::string& made) {
  struct stat dir, file;
  // "mail/a.asc" gives "mail/", a bare name ".". The parent is examined because output itself may
  // not exist yet.
  const std::string parent = output.find('/') == std::string::npos
                                 ? std::string(".")
                                 : output.substr(0, output.rfind('/') + 1);
  if (!IsStdout(output) && stat(parent.c_str(), &dir) == 0 && stat(made.c_str(), &file) == 0 &&
      dir.st_dev == file.st_dev) {
    // A file that is replaced keeps its permissions; a new one gets them by the umask.
    struct stat old;
    mode_t mode = 0;
    if (stat(output.c_str(), &old) == 0) {
      mode = old.st_mode & 07777;
    } else {
      // The umask can be read only by setting it, so it is put back at once; 022 gives mode 0644.
      const mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
    }
    // The mode is set before the rename, so the file never stands under its final name with the
    // scratch file's permissions.
    if (chmod(made.c_str(), mode) == 0 && rename(made.c_str(), output.c_str()) == 0) return;
  }
  WriteResult(output, ReadFile(made));
}

}  // namespace wx::pgp

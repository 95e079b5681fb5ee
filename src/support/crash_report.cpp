/*
 * Writes a crash report from inside a signal handler using only text laid out beforehand in static
 * memory. Prepare formats everything that can be known early into whichever of two sets is not
 * current, then publishes that set's index. WriteCrashReport loads the index, picks the texts for
 * its signal and tries the directories in turn: head, live screen capture and tail go to a
 * temporary path, which is then put in place as the report. Until Prepare has run once, the
 * handler has nothing to write.
 */
#include "support/crash_report.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/cp437.h"
#include "platform/file_lookup.h"
#include "support/error_log.h"
#include "support/exit_status.h"

namespace wx::crash_report {

namespace {

// The position in this array selects the row in Tail and Notes, so a signal left out here gets no
// report.
constexpr int Signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int SignalCount = sizeof Signals / sizeof Signals[0];
constexpr int MaxDirs = 4;
constexpr size_t MaxPath = 4096 + 16;
constexpr size_t MaxText = 4096;

// Made outside any signal; the handler only reads. Two sets, so that a new Prepare never
// changes the set a handler may be reading.
struct Prepared {
  char Head[MaxText];  // the report up to the first SCREEN CAPTURE line, CR LF ended
  size_t HeadLength;
  char Tail[SignalCount][MaxText];  // the second SCREEN CAPTURE line to the end
  size_t TailLength[SignalCount];
  char Paths[MaxDirs][MaxPath];
  char TempPaths[MaxDirs][MaxPath];
  // The standard-error lines, per signal: one per directory, the last for none written.
  char Notes[SignalCount][MaxDirs + 1][MaxPath + 64];
  int DirCount;
  // Only the pointer is kept: the capture shows the buffer as it is at the crash, so the buffer
  // must outlive this set's use.
  const ScreenBuffer* Screen;
};

Prepared g_sets[2];
// Index into g_sets of the set the handler reads; -1 until the first Prepare finishes.
std::atomic<int> g_current{-1};

int SignalIndex(int sig) {
  for (int i = 0; i < SignalCount; ++i)
    if (Signals[i] == sig) return i;
  return -1;
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    default:
      return "SIGABRT";
  }
}

// Text that does not fit is cut to room - 1 bytes, and the length stored leaves out the closing
// NUL.
void Copy(char* to, size_t room, const std::string& text, size_t* length = nullptr) {
  const size_t n = std::min(text.size(), room - 1);
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
  if (length) *length = n;
}

bool WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as failure, otherwise the loop could spin forever.
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// Writes ScreenRows lines even without a screen, when each is just CR LF, so the tail keeps its
// line numbers. Trailing blanks are dropped: a row holding "AB" and 78 blanks becomes 4 bytes.
bool WriteCapture(int fd, const ScreenBuffer* screen) {
  for (int row = 0; row < ScreenRows; ++row) {
    char line[ScreenCols + 2];
    int n = 0;
    if (screen) {
      for (int col = 0; col < ScreenCols; ++col) {
        const uint8_t ch = Cp437Shown(screen->Cells[static_cast<size_t>(row * ScreenCols + col)].Ch);
        line[col] = ch == 0 ? ' ' : static_cast<char>(ch);
      }
      n = ScreenCols;
      while (n > 0 && line[n - 1] == ' ') --n;
    }
    line[n++] = '\r';
    line[n++] = '\n';
    if (!WriteAll(fd, line, static_cast<size_t>(n))) return false;
  }
  return true;
}

}  // namespace

int CrashErrorNumber(int sig) {
  switch (sig) {
    case SIGSEGV:
    case SIGBUS:
      return 204;  // Invalid pointer operation
    case SIGFPE:
      return 200;  // Division by zero
    default:
      return 255;  // no text of its own: the unknown error
  }
}

void Prepare(const std::string& myName, const std::vector<std::string>& dirs,
             const ScreenBuffer* screen) {
  // The first call (-1) fills set 0, the next set 1, then 0 again.
  const int next = g_current.load() == 0 ? 1 : 0;
  Prepared& p = g_sets[next];
  ErrorReportFacts facts;
  facts.MyName = myName;
  const std::vector<std::string> lines = ErrorLogLines(facts);
  // Lines 1-16 come before the capture, lines 42 onwards after it.
  std::string head;
  for (size_t i = 0; i < 16; ++i) head += lines[i] + "\r\n";
  Copy(p.Head, sizeof p.Head, head, &p.HeadLength);
  for (int i = 0; i < SignalCount; ++i) {
    facts.Number = CrashErrorNumber(Signals[i]);
    facts.Segment = 0xFFFF;  // no code address from a signal; the signal number instead
    facts.Offset = static_cast<unsigned>(Signals[i]);
    facts.Operation =
        std::string("signal ") + SignalName(Signals[i]) + " (" + strsignal(Signals[i]) + ")";
    const std::vector<std::string> all = ErrorLogLines(facts);
    std::string tail;
    for (size_t l = 41; l < all.size(); ++l) tail += all[l] + "\r\n";
    Copy(p.Tail[i], sizeof p.Tail[i], tail, &p.TailLength[i]);
  }
  p.DirCount = 0;
  for (const std::string& dir : dirs) {
    if (p.DirCount == MaxDirs) break;
    const std::string path = JoinPath(dir, "ERR.LOG");
    const std::string temp = ErrorLogTempPath(dir);
    // A cut path would name another file, so the directory is passed over without using up a slot.
    if (temp.size() >= MaxPath) continue;
    Copy(p.Paths[p.DirCount], MaxPath, path);
    Copy(p.TempPaths[p.DirCount], MaxPath, temp);
    for (int i = 0; i < SignalCount; ++i)
      Copy(p.Notes[i][p.DirCount], sizeof p.Notes[0][0],
           RunEndLine({0, FatalErrorReason(CrashErrorNumber(Signals[i]), path)}) + "\n");
    ++p.DirCount;
  }
  for (int i = 0; i < SignalCount; ++i)
    Copy(p.Notes[i][MaxDirs], sizeof p.Notes[0][0],
         RunEndLine({0, FatalErrorReason(CrashErrorNumber(Signals[i]), "")}) + "\n");
  p.Screen = screen;
  // Stored last, so a signal arriving during the work above still finds the previous complete set.
  g_current.store(next);
}

const char* WriteCrashReport(int sig) {
  const int current = g_current.load();
  const int which = SignalIndex(sig);
  if (current < 0 || which < 0) return nullptr;
  const Prepared& p = g_sets[current];
  for (int d = 0; d < p.DirCount; ++d) {
    const int fd = CreateErrorLogFile(p.TempPaths[d]);
    if (fd < 0) continue;
    // The first failed write skips the remaining parts, but PlaceErrorLog is still called with the
    // descriptor and the result; if it reports failure, the next directory is tried.
    const bool written = WriteAll(fd, p.Head, p.HeadLength) && WriteCapture(fd, p.Screen) &&
                         WriteAll(fd, p.Tail[which], p.TailLength[which]);
    if (PlaceErrorLog(fd, written, p.TempPaths[d], p.Paths[d])) return p.Notes[which][d];
  }
  return p.Notes[which][MaxDirs];
}

}  // namespace wx::crash_report

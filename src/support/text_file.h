// DOS and FidoNet text files: a line ends with CR LF, LF or CR alone, all three read
// alike; Ctrl-Z bytes end the text only as the last bytes of the file (the DOS end-of-file
// mark), elsewhere they are ordinary characters. Lines have no length limit. A writer
// ends its lines with the line end it is given (CR LF unless told otherwise), so that a
// rewritten message keeps the line end it had. Both classes report failures through
// their state instead of throwing, so that a rewrite can always give up cleanly and
// leave the old file alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wx {

// Whether both paths name one existing file.
bool SameFile(const std::string& a, const std::string& b);

// Lines are found with the widest vector instructions the processor has; off, the
// narrower ones every x86-64 has are used (for tests: both must find the same).
void UseWideLineScan(bool on);

inline constexpr std::string_view CrLf = "\r\n";

// What tells one state of a file from another: which file it is, its size and the times
// of its last change. Any write to it, by anyone, moves the change time.
struct FileStamp {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  uint64_t Size = 0;
  int64_t ModifiedS = 0, ModifiedNs = 0;
  int64_t ChangedS = 0, ChangedNs = 0;
  bool Valid = false;

  bool operator==(const FileStamp&) const = default;
};

// The state of the open file fd, or of the file path names (links followed); not valid
// when there is none.
FileStamp DescriptorStamp(int fd);
FileStamp PathStamp(const std::string& path);

class TextWriter;

inline bool SameLineEnd(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || (a[0] == b[0] && a.back() == b.back()));
}

class TextReader {
 public:
  TextReader() = default;
  ~TextReader() { Close(); }
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens a regular file without blocking (see OpenRegularFile); false with Error() set
  // otherwise. The first line end of the file is known once this returns.
  bool Open(const std::string& path);
  void Close();
  // The same for a file about to be replaced or removed: its descriptor is handed to
  // late_close, so that the kernel frees the file once the result is on the screen.
  void CloseLater();
  bool IsOpen() const { return fd_ >= 0; }

  // The next line without its line end; false at the end of the text or on a read
  // error (then Failed() is true). The view stays valid until the next call.
  bool ReadLine(std::string_view& line);
  // The same into a string; with max_len, a longer line is cut and the rest of that
  // line is dropped (for display only: text on its way to PGP is never cut).
  bool ReadLine(std::string& line, size_t maxLen = std::string::npos);

  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }
  // Whether the line read last ended with a line end (the last line of a file may not).
  bool LastHadLineEnd() const { return lastHadEnd_; }
  // The file's first line end ("\r\n", "\n" or "\r"); CR LF for a file without any.
  std::string_view LineEnd() const { return lineEnd_; }
  // Copies lines to out until stop(line) holds for one; that line is then read (in
  // stopped, valid until the next call) and the result is true. False at the end of the
  // text. Lines are classified where they lie in the buffer, and runs of lines that
  // already end as out ends its lines go out as one block.
  //
  // With stopStarts, stop holds only for lines that begin with one of its bytes (never
  // CR or LF; "" when no line stops). Runs of lines that cannot stop and already end as
  // out ends its lines are then found 64 bytes at a time, without looking at each line.
  template <class Stop>
  bool CopyLinesUntil(TextWriter& out, const Stop& stop, std::string_view& stopped) {
    return CopyOrSkip(&out, stop, stopped, nullptr);
  }
  template <class Stop>
  bool CopyLinesUntil(TextWriter& out, const Stop& stop, std::string_view& stopped,
                      std::string_view stopStarts) {
    return CopyOrSkip(&out, stop, stopped, &stopStarts);
  }
  // The same without writing the lines anywhere.
  template <class Stop>
  bool SkipLinesUntil(const Stop& stop, std::string_view& stopped, std::string_view stopStarts) {
    return CopyOrSkip(nullptr, stop, stopped, &stopStarts);
  }
  // Copies every line that is left.
  void CopyRest(TextWriter& out) {
    std::string_view unused;
    CopyLinesUntil(
        out, [](std::string_view) { return false; }, unused, std::string_view());
  }

  // Whether the file holds no text at all (nothing, or only the end-of-file mark).
  bool Empty() const { return IsOpen() && atEnd_ && end_ == 0; }

  // Where in the file the line read last by ReadLine starts.
  uint64_t LineOffset() const { return lineOffset_; }
  // Reads on from offset, which must be the start of a line; false (and Failed()) when
  // the file cannot be positioned there.
  bool SeekTo(uint64_t offset);
  // Whether the open file is still the one stamp was taken of (see FileStamp).
  bool Unchanged(const FileStamp& stamp) const;
  FileStamp Stamp() const;

 private:
  template <class Stop>
  bool CopyOrSkip(TextWriter* out, const Stop& stop, std::string_view& stopped,
                  const std::string_view* stopStarts);
  // At a line start: copies (or, without out, skips) the run of lines from here that no
  // line of stopStarts interrupts and that end as out ends its lines, a buffer at a
  // time, and moves on past it. False when there is no such run here.
  bool CopyRun(TextWriter* out, std::string_view stopStarts);
  bool Fill();
  // Offset of the next line end at or after from: a CR or an LF, or end_ when the text
  // holds none (the buffer grows as needed). A CR as the last byte read counts only at
  // the end of the file.
  size_t FindLineEnd(size_t from);
  void FlushRun();

  int fd_ = -1;
  int error_ = 0;
  bool atEnd_ = false;
  bool lastHadEnd_ = false;
  std::string_view lastEnd_;  // how the line read last ended ("" for none)
  std::string_view lineEnd_ = CrLf;
  // The lines of a copy not yet written: [run_start_, run_end_) of the buffer.
  static constexpr size_t NoRun = static_cast<size_t>(-1);
  TextWriter* runOut_ = nullptr;
  size_t runStart_ = NoRun;
  size_t runEnd_ = 0;
  std::string buf_;  // the text read and not yet handed out lies in [pos_, end_)
  size_t pos_ = 0;
  size_t end_ = 0;
  uint64_t bufOffset_ = 0;  // where buf_ starts in the file
  uint64_t runFrom_ = 0;    // no run is looked for before this offset in the file
  uint64_t lineOffset_ = 0;
};

class TextWriter {
 public:
  TextWriter() = default;
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates path anew, mode 0600, after removing a stale file or link of that name (see
  // CreateFreshFile); false with Error() set when it cannot be created.
  bool Create(const std::string& path);
  // The line end WriteLine adds: "\r\n" (the default), "\n" or "\r".
  void SetLineEnd(std::string_view lineEnd) { lineEnd_ = lineEnd; }
  std::string_view LineEnd() const { return lineEnd_; }
  void WriteLine(std::string_view line);  // line + the line end
  // Text goes to the file in writes that end on whole 256 KB steps of it (the page cache
  // then holds it in large pieces); only the part after the last step is buffered.
  void Write(std::string_view text);
  // For a file that is closed with sync: its data is handed to the disk a megabyte at a
  // time while the rest is written, so that the final sync has little left to wait for.
  void StartWritebackEarly() { earlyWriteback_ = true; }
  // Flushes, optionally forces the data to the disk, and closes; false if any write
  // since Create failed (a full disk, a file size limit).
  bool Close(bool sync = false);
  bool IsOpen() const { return fd_ >= 0; }
  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }
  int Descriptor() const { return fd_; }

 private:
  void Flush();
  // Writes first and then second in one call (as many as it takes).
  void WriteOut(std::string_view first, std::string_view second);
  void Wrote(size_t size);

  int fd_ = -1;
  int error_ = 0;
  bool earlyWriteback_ = false;
  uint64_t written_ = 0;  // bytes written so far
  uint64_t handed_ = 0;   // of them, handed to the disk early
  std::string_view lineEnd_ = CrLf;
  std::string buf_;
};

template <class Stop>
bool TextReader::CopyOrSkip(TextWriter* out, const Stop& stop, std::string_view& stopped,
                            const std::string_view* stopStarts) {
  runOut_ = out;
  runStart_ = NoRun;
  runFrom_ = 0;
  std::string_view line;
  bool found = false;
  for (;;) {
    if (stopStarts && bufOffset_ + pos_ >= runFrom_ && CopyRun(out, *stopStarts)) continue;
    if (!ReadLine(line)) break;
    if (stop(line)) {
      found = true;
      break;
    }
    if (!out) continue;
    if (SameLineEnd(lastEnd_, out->LineEnd())) {
      // Still in the buffer as it is to be written: the run grows by this line.
      if (runStart_ == NoRun) runStart_ = static_cast<size_t>(line.data() - buf_.data());
      runEnd_ = pos_;
    } else {
      FlushRun();
      out->WriteLine(line);
    }
  }
  FlushRun();
  runOut_ = nullptr;
  stopped = found ? line : std::string_view();
  return found;
}

}  // namespace wx

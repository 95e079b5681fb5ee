// DOS and FidoNet text files: a line ends with CR LF, LF or CR alone, all three read
// alike; Ctrl-Z bytes end the text only as the last bytes of the file (the DOS end-of-file
// mark), elsewhere they are ordinary characters. Lines have no length limit. A writer
// ends its lines with the line end it is given (CR LF unless told otherwise), so that a
// rewritten message keeps the line end it had. Both classes report failures through
// their state instead of throwing, so that a rewrite can always give up cleanly and
// leave the old file alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wx {

// Whether both paths name one existing file.
bool SameFile(const std::string& a, const std::string& b);

inline constexpr std::string_view kCrLf = "\r\n";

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
  bool IsOpen() const { return fd_ >= 0; }

  // The next line without its line end; false at the end of the text or on a read
  // error (then Failed() is true). The view stays valid until the next call.
  bool ReadLine(std::string_view& line);
  // The same into a string; with max_len, a longer line is cut and the rest of that
  // line is dropped (for display only: text on its way to PGP is never cut).
  bool ReadLine(std::string& line, size_t max_len = std::string::npos);

  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }
  // Whether the line read last ended with a line end (the last line of a file may not).
  bool LastHadLineEnd() const { return last_had_end_; }
  // The file's first line end ("\r\n", "\n" or "\r"); CR LF for a file without any.
  std::string_view LineEnd() const { return line_end_; }
  // Whether the file holds no text at all (nothing, or only the end-of-file mark).
  bool Empty() const { return IsOpen() && at_end_ && end_ == 0; }

 private:
  bool Fill();
  // Offset of the next line end at or after from: a CR or an LF, or end_ when the
  // buffer holds none. A CR as the buffer's last byte counts only at the end of the file.
  size_t FindLineEnd(size_t from);

  int fd_ = -1;
  int error_ = 0;
  bool at_end_ = false;
  bool last_had_end_ = false;
  std::string_view line_end_ = kCrLf;
  std::string buf_;  // the text read and not yet handed out lies in [pos_, end_)
  size_t pos_ = 0;
  size_t end_ = 0;
  size_t next_lf_ = 0;     // the next LF at or after pos_, or end_ when none was found
  bool lf_known_ = false;  // whether next_lf_ holds for the buffer as it is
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
  void SetLineEnd(std::string_view line_end) { line_end_ = line_end; }
  std::string_view LineEnd() const { return line_end_; }
  void WriteLine(std::string_view line);  // line + the line end
  void Write(std::string_view text);
  // Flushes, optionally forces the data to the disk, and closes; false if any write
  // since Create failed (a full disk, a file size limit).
  bool Close(bool sync = false);
  bool IsOpen() const { return fd_ >= 0; }
  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }
  int Descriptor() const { return fd_; }

 private:
  void Flush();
  void WriteOut(const char* data, size_t size);

  int fd_ = -1;
  int error_ = 0;
  std::string_view line_end_ = kCrLf;
  std::string buf_;
};

}  // namespace wx

// DOS text files: lines end with CR LF (LF alone is accepted when reading), reading
// stops at a Ctrl-Z byte or the end of the file, and every line written ends with CR LF.
// Both classes report failures through their state instead of throwing, so that a
// rewrite can always give up cleanly and leave the old file alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wx {

// Whether both paths name one existing file.
bool SameFile(const std::string& a, const std::string& b);

class TextReader {
 public:
  TextReader() = default;
  ~TextReader() { Close(); }
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // The next line without its line end; false at the end of the text or on a read
  // error (then Failed() is true). The view stays valid until the next call.
  bool ReadLine(std::string_view& line);
  // The same into a string; with max_len, a longer line is cut and the rest of that
  // line is dropped.
  bool ReadLine(std::string& line, size_t max_len = std::string::npos);

  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }
  // Whether the line read last ended with a line end (the last line of a file may not).
  bool LastHadLineEnd() const { return last_had_end_; }

 private:
  bool Fill();

  int fd_ = -1;
  int error_ = 0;
  bool at_end_ = false;
  bool last_had_end_ = false;
  std::string buf_;  // the text read and not yet handed out lies in [pos_, end_)
  size_t pos_ = 0;
  size_t end_ = 0;
};

class TextWriter {
 public:
  TextWriter() = default;
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates (or truncates) path; false with Error() set when it cannot be created.
  bool Create(const std::string& path);
  void WriteLine(std::string_view line);  // line + CR LF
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

  int fd_ = -1;
  int error_ = 0;
  std::string buf_;
};

}  // namespace wx

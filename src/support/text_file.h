// Reading DOS text files: lines end with CR LF or LF, reading stops at a Ctrl-Z byte or
// the end of the file, and a line longer than the system's 255 characters is cut.
#pragma once

#include <cstdio>
#include <string>

namespace wx {

class TextFileReader {
 public:
  explicit TextFileReader(const std::string& path, size_t maxLine = 255);
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  // The next line without its end; false at the end of the file or at Ctrl-Z.
  bool ReadLine(std::string& line);

 private:
  std::FILE* file_ = nullptr;
  size_t max_line_;
  bool at_end_ = false;
};

}  // namespace wx

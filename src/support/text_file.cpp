#include "support/text_file.h"

namespace wx {

TextFileReader::TextFileReader(const std::string& path, size_t maxLine)
    : file_(std::fopen(path.c_str(), "rb")), max_line_(maxLine) {}

TextFileReader::~TextFileReader() {
  if (file_) std::fclose(file_);
}

bool TextFileReader::ReadLine(std::string& line) {
  line.clear();
  if (!file_ || at_end_) return false;
  bool any = false;
  for (;;) {
    const int c = std::fgetc(file_);
    if (c == EOF || c == 0x1A) {
      at_end_ = true;
      return any;
    }
    any = true;
    if (c == '\n') break;
    if (line.size() < max_line_) line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace wx

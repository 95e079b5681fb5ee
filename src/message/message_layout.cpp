/*
 * Divides a message into header, body and trailer by looking at how each line starts. The line
 * tests keep no state; Scanner::Classify does, and it only moves forward, so lines have to be fed
 * to it in order. IsTrailerStart is the one test that depends on the tagline setting.
 */
#include "message/message_layout.h"

namespace wx {

namespace {
bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}
}  // namespace

bool IsKludgeLine(std::string_view line) {
  return !line.empty() && line[0] == '\x01';
}
bool IsStarLine(std::string_view line) {
  // A lone "*" counts, while "**" at the start does not, so a body opening with "**bold**" stays
  // out of the header.
  return !line.empty() && line[0] == '*' && (line.size() == 1 || line[1] != '*');
}
bool IsAddressLine(std::string_view line) {
  return StartsWith(line, "To: ");
}
bool IsTearLine(std::string_view line) {
  return StartsWith(line, "--- ");
}
bool IsSecondTearLine(std::string_view line) {
  return StartsWith(line, "___ ");
}
bool IsTagline(std::string_view line) {
  return StartsWith(line, "... ") || StartsWith(line, ".!. ");
}
bool IsEncKludge(std::string_view line) {
  // The literal is split because "\x01E" would be read as one longer hex escape.
  return StartsWith(line,
                    "\x01"
                    "ENC: PGP");
}

bool MessageLayout::IsTrailerStart(std::string_view line) const {
  // Asked of every body line: most begin with none of the four characters.
  if (line.empty()) return false;
  switch (line[0]) {
    case '\x01':
      return true;
    case '-':
      return IsTearLine(line);
    case '_':
      return IsSecondTearLine(line);
    case '.':
      return !taglineInSignature_ && IsTagline(line);
    default:
      return false;
  }
}

Section MessageLayout::Scanner::Classify(std::string_view line) {
  carried_ = false;
  if (section_ == Section::Header) {
    if (carryNext_) {
      carryNext_ = false;
      carried_ = true;
      return Section::Header;
    }
    if (IsKludgeLine(line) || IsStarLine(line) || IsAddressLine(line)) {
      carryNext_ = IsAddressLine(line);
      return Section::Header;
    }
    section_ = Section::Body;
  }
  // Also asked of the line that has just ended the header, so a message without a body goes from
  // Header straight to Trailer.
  if (section_ == Section::Body && layout_.IsTrailerStart(line)) section_ = Section::Trailer;
  return section_;
}

}  // namespace wx

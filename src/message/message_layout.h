// The layout of a FidoNet-style message: header, body and trailer. ExtractBody,
// MergeBack and every other rewrite divide a message with this one scanner, built once
// per operation from TAGLINEINSIGNATURE so that both sides of an operation agree.
#pragma once

#include <string_view>

namespace wx {

// Line classes; every test looks at the start of the line and is case-sensitive.
bool IsKludgeLine(std::string_view line);      // ^A first
bool IsStarLine(std::string_view line);        // "*" not followed by "*"
bool IsAddressLine(std::string_view line);     // "To: "
bool IsTearLine(std::string_view line);        // "--- "
bool IsSecondTearLine(std::string_view line);  // "___ "
bool IsTagline(std::string_view line);         // "... " or ".!. "
// An ^A "ENC: PGP" line, the encryption kludge, whatever follows.
bool IsEncKludge(std::string_view line);

enum class Section { Header, Body, Trailer };

class MessageLayout {
 public:
  // With the tagline in the signature (the default), taglines are body lines;
  // otherwise a tagline starts the trailer.
  explicit MessageLayout(bool taglineInSignature) : taglineInSignature_(taglineInSignature) {}

  bool TaglineInSignature() const { return taglineInSignature_; }
  bool IsTrailerStart(std::string_view line) const;
  // The bytes a line that starts the trailer can begin with.
  std::string_view TrailerStartBytes() const {
    return taglineInSignature_ ? std::string_view("\x01-_") : std::string_view("\x01-_.");
  }

  // A scan over one message: feed every line in order.
  class Scanner {
   public:
    explicit Scanner(const MessageLayout& layout) : layout_(layout) {}
    Section Classify(std::string_view line);
    // Whether the line classified last was the one after an address line, which
    // belongs to the header whatever it holds.
    bool LastWasCarried() const { return carried_; }

   private:
    const MessageLayout& layout_;
    Section section_ = Section::Header;
    bool carryNext_ = false;  // the line after an address line belongs to the header
    bool carried_ = false;
  };

  Scanner Scan() const { return Scanner(*this); }

 private:
  bool taglineInSignature_;
};

}  // namespace wx

// A character set that a text (a message) is written in, both ways: code page 437 from our
// own tables, the other single-byte sets from iconv's (built once, a table of 256), and
// UTF-8 decoded and encoded here. Decoding never fails: a byte that is not valid in the
// set becomes UndecodedByte(b), which encodes back to b, so that a line keeps every byte
// that was not changed. Control bytes stay control characters (the screen shows their
// code page 437 glyphs).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace wx {

class TextCodec {
 public:
  // Code page 437: what every text was before character sets were told apart.
  static const TextCodec& Cp437();
  // The set iconv knows by `iconvName` ("CP866", "ISO-8859-2", "UTF-8"), shown as `name`;
  // made once and kept for the run. nullptr when iconv does not know it.
  static const TextCodec* Named(const std::string& name, const std::string& iconvName);

  const std::string& Name() const { return name_; }
  bool IsCp437() const { return kind_ == Kind::Cp437; }
  bool IsUtf8() const { return kind_ == Kind::Utf8; }

  void Decode(std::string_view bytes, std::u32string& out) const;
  std::u32string Decode(std::string_view bytes) const {
    std::u32string out;
    Decode(bytes, out);
    return out;
  }
  // Appends the bytes of text; false at the first character the set lacks (out then ends
  // with what came before it).
  bool Encode(std::u32string_view text, std::string& out) const;
  // Whether a typed character can be written in the set (an undecoded byte cannot be typed).
  bool Has(char32_t ch) const;
  // Where a line longer than `cells` screen cells is broken: after the last blank among
  // the characters that fit (a blank as the first character does not count), else after
  // the last character that fits; never inside a character, and never more than maxBytes
  // bytes. line.size() when the whole line fits.
  size_t WrapCut(std::string_view line, size_t cells, size_t maxBytes) const;

  struct Tables;
  enum class Kind { Cp437, SingleByte, Utf8 };
  TextCodec(Kind kind, std::string name, std::shared_ptr<const Tables> tables);

 private:
  Kind kind_;
  std::string name_;
  std::shared_ptr<const Tables> tables_;  // single-byte sets: both directions
};

}  // namespace wx

/*
 * Converts text between the locale's character set and code page 437, in both directions, with
 * Unicode in between. Incoming text is decoded by hand when it is UTF-8 and through iconv to
 * UTF-32LE otherwise, then mapped character by character; outgoing glyphs go from a code page byte
 * to Unicode and on to the target set. UseLocaleCharset must run before LocaleCharset, which
 * otherwise reports the C locale's set. What cannot be converted becomes a substitute character,
 * not an error.
 */
#include "platform/locale_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdint>

#include "platform/cp437.h"

namespace wx {

namespace {

bool IsUtf8Name(const std::string& charset) {
  // The C locale names plain ASCII; it is taken as UTF-8 (see the header).
  return charset.empty() || charset == "UTF-8" || charset == "utf8" ||
         charset == "ANSI_X3.4-1968" || charset == "ASCII";
}

// One iconv conversion for the life of a call; closed whatever happens.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Ok()) iconv_close(cd_);
  }
  // A copy would close the same descriptor twice.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts in as far as it can; returns the bytes made and how many input bytes were
  // taken (0 when the first character cannot be converted).
  std::string Run(std::string_view in, size_t& taken) {
    // Puts the descriptor back in its initial state, since one Converter serves many runs and the
    // last may have stopped midway.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Room for four bytes out per byte in, what UTF-32LE takes when each input byte is a
    // character, and 16 to spare.
    std::string out(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    // The return value is not needed: iconv moves the pointers and counts past what it converted,
    // so srcLeft and dstLeft tell how far it came.
    iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
    taken = in.size() - srcLeft;
    out.resize(out.size() - dstLeft);
    return out;
  }

 private:
  iconv_t cd_;
};

// UTF-8 decoding of one character at text[i]; false for a byte that starts none.
bool DecodeUtf8(std::string_view text, size_t& i, char32_t& ch) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = b(i);
  int more;
  char32_t min;
  if (lead < 0x80) {
    ch = lead;
    ++i;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    more = 1, ch = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2, ch = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3, ch = lead & 0x07, min = 0x10000;
  } else {
    return false;
  }
  // The whole sequence must lie inside the text: with i = 5 and more = 2, the size must be at
  // least 8.
  if (i + static_cast<size_t>(more) >= text.size()) return false;
  for (int k = 1; k <= more; ++k) {
    const unsigned char c = b(i + static_cast<size_t>(k));
    if ((c & 0xC0) != 0x80) return false;
    ch = (ch << 6) | (c & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past Unicode's end: C0 80 decodes to 0, below
  // its min of 0x80. i has not moved yet, so the caller decides how far to skip.
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  i += static_cast<size_t>(more) + 1;
  return true;
}

void AppendCp437(std::string& out, char32_t ch) {
  const int b = UnicodeToCp437(ch);
  // Byte 0 is treated like a missing form, so no character converted here puts a NUL in the text.
  out += b > 0 ? static_cast<char>(b) : '?';
}

// What a terminal without the glyph shows instead.
char AsciiFallback(char32_t u) {
  // The straight lines come before the range test for frames, which would make them '+'.
  if (u == 0x2500 || u == 0x2504 || u == 0x2508) return '-';
  if (u == 0x2550) return '=';
  if (u == 0x2502 || u == 0x2551) return '|';
  if (u >= 0x2500 && u <= 0x257F) return '+';  // corners, tees, crossings
  if (u >= 0x2580 && u <= 0x259F) return '#';  // blocks and shades
  if (u == 0x25A0) return '*';                  // the square of the progress lines
  if (u == 0x2219 || u == 0x00B7) return '.';
  if (u == 0x2191 || u == 0x25B2) return '^';
  if (u == 0x2193 || u == 0x25BC) return 'v';
  if (u == 0x2190 || u == 0x25C4) return '<';
  if (u == 0x2192 || u == 0x25BA) return '>';
  return '?';
}

}  // namespace

void UseLocaleCharset() {
  std::setlocale(LC_CTYPE, "");
}

std::string LocaleCharset() {
  const char* name = nl_langinfo(CODESET);
  return name ? name : "";
}

bool LocaleIsUtf8() {
  return IsUtf8Name(LocaleCharset());
}

std::string SystemTextToCp437(std::string_view text, const std::string& charset) {
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  // Plain ASCII, empty text included, needs neither the charset's name nor iconv.
  if (ascii) return std::string(text);
  const std::string from = charset.empty() ? LocaleCharset() : charset;
  std::string out;
  if (IsUtf8Name(from)) {
    for (size_t i = 0; i < text.size();) {
      char32_t ch;
      if (DecodeUtf8(text, i, ch)) {
        AppendCp437(out, ch);
      } else {
        out += '?';
        // Skips one byte only, so that a good character right after a bad byte survives: C3 41
        // gives "?A".
        ++i;
      }
    }
    return out;
  }
  Converter conv("UTF-32LE", from.c_str());
  if (!conv.Ok()) {
    for (unsigned char c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }
  // Each run goes as far as the next byte it cannot convert. With a bad byte between "a" and "b",
  // the first run takes 1, the second takes 0 and adds '?', and the third takes the "b"; i grows
  // in every round, so the loop ends.
  for (size_t i = 0; i < text.size();) {
    size_t taken = 0;
    const std::string wide = conv.Run(text.substr(i), taken);
    for (size_t k = 0; k + 4 <= wide.size(); k += 4) {
      const auto u = [&](size_t n) { return static_cast<char32_t>(static_cast<unsigned char>(wide[k + n])); };
      AppendCp437(out, u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24);
    }
    i += taken;
    if (i < text.size() && taken == 0) {  // a byte the charset does not know
      out += '?';
      ++i;
    }
  }
  return out;
}

std::array<std::string, 256> GlyphsForCharset(const std::string& charset) {
  std::array<std::string, 256> glyphs;
  const bool utf8 = IsUtf8Name(charset);
  Converter conv(charset.c_str(), "UTF-32LE");
  for (int b = 0; b < 256; ++b) {
    std::string& g = glyphs[static_cast<size_t>(b)];
    const char32_t u = Cp437ToUnicode(static_cast<uint8_t>(b));
    if (utf8) {
      AppendUtf8(g, u);
      continue;
    }
    if (u >= 0x20 && u < 0x7F) {
      g.assign(1, static_cast<char>(u));
      continue;
    }
    if (conv.Ok()) {
      // The character as UTF-32LE, low byte first: 0x2500 is 00 25 00 00.
      const char wide[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                            static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
      size_t taken = 0;
      g = conv.Run(std::string_view(wide, 4), taken);
      // A character not taken whole is no glyph; once cleared, it gets the ASCII fallback below.
      if (taken != 4) g.clear();
    }
    if (g.empty()) g.assign(1, AsciiFallback(u));
  }
  return glyphs;
}

std::string TerminalCharsetName(const std::string& charset) {
  return IsUtf8Name(charset) ? std::string() : charset;
}

// Opens a converter on each call; the renderer keeps the result for each character, so it asks
// once.
std::string CharInCharset(char32_t ch, const std::string& charset) {
  Converter conv(charset.c_str(), "UTF-32LE");
  if (conv.Ok()) {
    const char wide[4] = {static_cast<char>(ch & 0xFF), static_cast<char>((ch >> 8) & 0xFF),
                          static_cast<char>((ch >> 16) & 0xFF), static_cast<char>(ch >> 24)};
    size_t taken = 0;
    std::string g = conv.Run(std::string_view(wide, 4), taken);
    if (taken == 4 && !g.empty()) return g;
  }
  return "?";
}

}  // namespace wx

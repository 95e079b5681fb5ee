#include "platform/text_codec.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/char_width.h"
#include "platform/cp437.h"

namespace wx {

struct TextCodec::Tables {
  std::array<char32_t, 256> ToUnicode{};
  std::unordered_map<char32_t, uint8_t> FromUnicode;
};

namespace {

// The table of a single-byte set: ASCII as itself, the upper half from iconv; a byte that
// iconv cannot convert, or that names a C1 control (latin-1's 0x80-0x9F), is undecoded.
std::shared_ptr<TextCodec::Tables> SingleByteTables(const std::string& iconvName) {
  iconv_t cd = iconv_open("UTF-32LE", iconvName.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  auto t = std::make_shared<TextCodec::Tables>();
  for (int b = 0; b < 256; ++b) {
    char32_t u = static_cast<char32_t>(b);
    if (b >= 0x80) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      char in = static_cast<char>(b);
      unsigned char out[8] = {};
      char* src = &in;
      size_t srcLeft = 1;
      char* dst = reinterpret_cast<char*>(out);
      size_t dstLeft = sizeof out;
      const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) &&
                      srcLeft == 0 && dstLeft == 4;
      u = ok ? static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24) : 0;
      if (!ok || u < 0xA0) u = UndecodedByte(static_cast<unsigned char>(b));
    }
    t->ToUnicode[static_cast<size_t>(b)] = u;
    t->FromUnicode.emplace(u, static_cast<uint8_t>(b));
  }
  iconv_close(cd);
  return t;
}

std::shared_ptr<TextCodec::Tables> Cp437Tables() {
  auto t = std::make_shared<TextCodec::Tables>();
  for (int b = 0; b < 256; ++b) {
    const char32_t u = b < 0x80 ? static_cast<char32_t>(b) : Cp437ToUnicode(static_cast<uint8_t>(b));
    t->ToUnicode[static_cast<size_t>(b)] = u;
    t->FromUnicode.emplace(u, static_cast<uint8_t>(b));
  }
  return t;
}

// One UTF-8 character at text[i]: its length, 0 when the byte starts none (an overlong
// form, a surrogate, beyond U+10FFFF, a sequence cut short).
size_t Utf8Char(std::string_view text, size_t i, char32_t& ch) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = b(i);
  if (lead < 0x80) {
    ch = lead;
    return 1;
  }
  size_t more;
  char32_t min;
  if ((lead & 0xE0) == 0xC0) {
    more = 1, ch = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2, ch = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3, ch = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + more >= text.size()) return 0;
  for (size_t k = 1; k <= more; ++k) {
    const unsigned char c = b(i + k);
    if ((c & 0xC0) != 0x80) return 0;
    ch = (ch << 6) | (c & 0x3F);
  }
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return more + 1;
}

// Whether line is valid UTF-8 of one- and two-byte characters only, and how many
// characters it has. Such a line takes at most a cell a character (no double-width
// character has two bytes; the combining marks among them take none). Sixteen bytes at a
// time where SSE2 is there: a line of a Russian or Greek netmail is told in a few steps.
bool NarrowUtf8(std::string_view line, size_t& chars) {
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  const size_t n = line.size();
  size_t i = 0, continuations = 0;
  bool leadBefore = false;  // the byte before i is a lead byte
#if defined(__SSE2__)
  const __m128i c0 = _mm_set1_epi8(static_cast<char>(0xC0)), x80 = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i c2 = _mm_set1_epi8(static_cast<char>(0xC2)), e0 = _mm_set1_epi8(static_cast<char>(0xE0));
  auto atLeast = [](__m128i v, __m128i x) { return _mm_cmpeq_epi8(_mm_max_epu8(v, x), v); };
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i geC2 = atLeast(v, c2), geE0 = atLeast(v, e0);
    // C0 and C1 (overlong forms) and every lead of a longer character: not narrow.
    const __m128i bad = _mm_or_si128(geE0, _mm_andnot_si128(geC2, atLeast(v, c0)));
    if (_mm_movemask_epi8(bad) != 0) return false;
    const __m128i cont = _mm_cmpeq_epi8(_mm_and_si128(v, c0), x80);
    const int leads = _mm_movemask_epi8(geC2);
    const int conts = _mm_movemask_epi8(cont);
    // Each continuation byte follows a lead byte, and each lead byte is followed by one.
    const int leadsBefore = ((leads << 1) | (leadBefore ? 1 : 0)) & 0xFFFF;
    if (leadsBefore != conts) return false;
    leadBefore = (leads & 0x8000) != 0;
    continuations += static_cast<size_t>(__builtin_popcount(static_cast<unsigned>(conts)));
  }
#endif
  for (; i < n; ++i) {
    const unsigned char b = p[i];
    const bool cont = (b & 0xC0) == 0x80;
    if (b >= 0xE0 || b == 0xC0 || b == 0xC1 || cont != leadBefore) return false;
    leadBefore = b >= 0xC2;
    continuations += cont;
  }
  if (leadBefore) return false;  // a lead byte at the end
  chars = n - continuations;
  return true;
}

}  // namespace

TextCodec::TextCodec(Kind kind, std::string name, std::shared_ptr<const Tables> tables)
    : kind_(kind), name_(std::move(name)), tables_(std::move(tables)) {}

const TextCodec& TextCodec::Cp437() {
  static const TextCodec codec(Kind::Cp437, "CP437", Cp437Tables());
  return codec;
}

const TextCodec* TextCodec::Named(const std::string& name, const std::string& iconvName) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<TextCodec>> made;
  const std::lock_guard<std::mutex> hold(lock);
  auto it = made.find(name);
  if (it != made.end()) return it->second.get();
  std::unique_ptr<TextCodec> codec;
  if (iconvName == "UTF-8") {
    codec = std::make_unique<TextCodec>(Kind::Utf8, name, nullptr);
  } else if (iconvName == "CP437") {
    codec = std::make_unique<TextCodec>(Kind::Cp437, name, Cp437Tables());
  } else if (auto tables = SingleByteTables(iconvName)) {
    codec = std::make_unique<TextCodec>(Kind::SingleByte, name, std::move(tables));
  } else {
    return nullptr;
  }
  return made.emplace(name, std::move(codec)).first->second.get();
}

void TextCodec::Decode(std::string_view bytes, std::u32string& out) const {
  out.clear();
  out.reserve(bytes.size());
  if (kind_ != Kind::Utf8) {
    for (unsigned char b : bytes) out.push_back(tables_->ToUnicode[b]);
    return;
  }
  for (size_t i = 0; i < bytes.size();) {
    char32_t ch;
    const size_t n = Utf8Char(bytes, i, ch);
    if (n == 0) {
      out.push_back(UndecodedByte(static_cast<unsigned char>(bytes[i])));
      ++i;
    } else {
      out.push_back(ch);
      i += n;
    }
  }
}

bool TextCodec::Encode(std::u32string_view text, std::string& out) const {
  for (const char32_t ch : text) {
    if (IsUndecoded(ch)) {
      out.push_back(static_cast<char>(ch - UndecodedBase));
      continue;
    }
    if (kind_ == Kind::Utf8) {
      if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
      AppendUtf8(out, ch);
      continue;
    }
    const auto it = tables_->FromUnicode.find(ch);
    if (it == tables_->FromUnicode.end()) return false;
    out.push_back(static_cast<char>(it->second));
  }
  return true;
}

bool TextCodec::Has(char32_t ch) const {
  if (IsUndecoded(ch)) return false;
  if (kind_ == Kind::Utf8) return ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF);
  return tables_->FromUnicode.count(ch) != 0;
}

size_t TextCodec::WrapCut(std::string_view line, size_t cells, size_t maxBytes) const {
  if (kind_ != Kind::Utf8) {
    // One byte, one character, one cell.
    if (line.size() <= cells) return line.size();
    const void* blank = cells > 1 ? ::memrchr(line.data() + 1, ' ', cells - 1) : nullptr;
    if (!blank) return cells;
    return static_cast<size_t>(static_cast<const char*>(blank) - line.data()) + 1;
  }
  size_t chars = 0;
  if (line.size() <= maxBytes && NarrowUtf8(line, chars) && chars <= cells) return line.size();
  size_t used = 0, i = 0, afterBlank = 0;
  while (i < line.size()) {
    char32_t ch;
    size_t n = Utf8Char(line, i, ch);
    if (n == 0) {
      n = 1;
      ch = 0xFFFD;
    }
    const size_t width = static_cast<size_t>(CharWidth(ShownChar(ch)));
    if (used + width > cells || i + n > maxBytes) break;
    used += width;
    if (ch == ' ' && i > 0) afterBlank = i + 1;
    i += n;
  }
  if (i >= line.size()) return line.size();
  if (afterBlank > 0) return afterBlank;
  return i > 0 ? i : 1;
}

}  // namespace wx

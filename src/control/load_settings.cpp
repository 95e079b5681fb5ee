#include "control/load_settings.h"

#include <cstdint>
#include <vector>

#include "control/pair_file.h"
#include "support/strings.h"

namespace wx {

namespace {

const char kCannotOpen[] = "\xFE Could not open WENDAX.CFG! Using defaults.";

// Keeps a number that cannot be held in a byte from wrapping into a wrong colour or
// delay: such a line is ignored and the setting keeps its value.
std::optional<uint8_t> ByteValue(std::string_view text) {
  const std::optional<long long> n = ParseConfigNumber(text);
  const long long v = n.value_or(0);  // a value that is not a number counts as 0
  if (v < 0 || v > 255) return std::nullopt;
  return static_cast<uint8_t>(v);
}

void SetFlag(bool& flag, const std::string& value, const char* on, const char* off) {
  const std::string v = UpperCase(value);
  if (v == on) flag = true;
  else if (v == off) flag = false;
}

std::vector<std::string> Words(const std::string& value) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && value[i] == ' ') ++i;
    const size_t start = i;
    while (i < value.size() && value[i] != ' ') ++i;
    if (i > start) words.push_back(value.substr(start, i - start));
  }
  return words;
}

void SetColors(ColorSet& colors, const std::string& value) {
  uint8_t* const slots[] = {&colors.NormalColor, &colors.BarColor, &colors.BorderColor,
                            &colors.TitleColor, &colors.HighlightColor, &colors.TmNiceColor};
  const std::vector<std::string> words = Words(value);
  for (size_t i = 0; i < 6 && i < words.size(); ++i) {
    const std::optional<long long> n = ParseConfigNumber(words[i]);
    if (n && *n >= 0 && *n <= 255) *slots[i] = static_cast<uint8_t>(*n);
  }
}

void Apply(Settings& s, const std::string& key, const std::string& value) {
  uint8_t* byte = nullptr;
  if (key == "DELAY") byte = &s.Delay;
  else if (key == "KEYCOMMENT") byte = &s.KeyComment;
  else if (key == "NORMALCOLOR") byte = &s.Colors.NormalColor;
  else if (key == "BARCOLOR") byte = &s.Colors.BarColor;
  else if (key == "BORDERCOLOR") byte = &s.Colors.BorderColor;
  else if (key == "TITLECOLOR") byte = &s.Colors.TitleColor;
  else if (key == "HIGHLIGHTCOLOR") byte = &s.Colors.HighlightColor;
  else if (key == "TMNICECOLOR") byte = &s.Colors.TmNiceColor;
  if (byte) {
    if (const std::optional<uint8_t> v = ByteValue(value)) *byte = *v;
    return;
  }
  if (key == "ENCKLUDGE") SetFlag(s.EncKludge, value, "ON", "OFF");
  else if (key == "EXPLODEWINDOWS") SetFlag(s.ExplodeWindows, value, "YES", "NO");
  else if (key == "TAGLINEINSIGNATURE") SetFlag(s.TaglineInSignature, value, "YES", "NO");
  else if (key == "ENCRYPTTOSELF") SetFlag(s.EncryptToSelf, value, "YES", "NO");
  // Commands keep their letters: on a case-sensitive system an upper-cased command
  // names another program; "!F" and "!W" are recognised in any case where expanded.
  else if (key == "VIEWCOMMAND") s.ViewCommand = value;
  else if (key == "EDITOR") s.Editor = value;
  else if (key == "PGPVERSION") s.PgpVersion = value;
  else if (key == "PGPOPTIONS") s.PgpOptions = value.empty() ? " " : " " + value + " ";
  else if (key == "COLORS") SetColors(s.Colors, value);
  // PGPKEY and NETMAIL are known keys without effect; anything else is ignored.
}

}  // namespace

std::optional<long long> ParseConfigNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= text.size()) return std::nullopt;
  long long v = 0;
  constexpr long long kCap = 1LL << 40;  // far beyond a byte; keeps the sum from overflowing
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    if (v < kCap) v = v * base + d;
  }
  return negative ? -v : v;
}

void LoadSettings(Settings& settings, const std::string& program_dir,
                  const LineWriter& write_line) {
  PairFile file(program_dir);
  if (!file.OpenPairFile("WENDAX.CFG")) {
    if (write_line) write_line(kCannotOpen);
    return;
  }
  KeyValuePair pair;
  while (file.NextPair(pair)) Apply(settings, UpperCase(pair.Key), pair.Value);
  file.ClosePairFile();
}

}  // namespace wx

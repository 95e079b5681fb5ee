#include "control/load_settings.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "control/pair_file.h"
#include "platform/locale_text.h"
#include "support/strings.h"

namespace wx {

namespace {


// Keeps a number that cannot be held in a byte from wrapping into a wrong colour or
// delay: such a line is ignored and the setting keeps its value.
std::optional<uint8_t> ByteValue(std::string_view text) {
  const std::optional<long long> n = ParseConfigNumber(text);
  const long long v = n.value_or(0);  // a value that is not a number counts as 0
  if (v < 0 || v > 255) return std::nullopt;
  return static_cast<uint8_t>(v);
}

// A flag takes its "on" or "off" word in any case; any other value leaves it alone.
void SetFlag(bool& flag, const std::string& value, std::string_view on, std::string_view off) {
  const std::string v = UpperCase(value);
  if (v == on || v == off) flag = v == on;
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
  uint8_t* const slots[] = {&colors.NormalColor, &colors.BarColor,       &colors.BorderColor,
                            &colors.TitleColor,  &colors.HighlightColor, &colors.TmNiceColor};
  const std::vector<std::string> words = Words(value);
  for (size_t i = 0; i < 6 && i < words.size(); ++i) {
    const std::optional<long long> n = ParseConfigNumber(words[i]);
    if (n && *n >= 0 && *n <= 255) *slots[i] = static_cast<uint8_t>(*n);
  }
}

void Apply(Settings& s, ColorSet& colors, const std::string& key, const std::string& value) {
  const std::pair<std::string_view, uint8_t*> bytes[] = {
      {"DELAY", &s.Delay},
      {"KEYCOMMENT", &s.KeyComment},
      {"NORMALCOLOR", &colors.NormalColor},
      {"BARCOLOR", &colors.BarColor},
      {"BORDERCOLOR", &colors.BorderColor},
      {"TITLECOLOR", &colors.TitleColor},
      {"HIGHLIGHTCOLOR", &colors.HighlightColor},
      {"TMNICECOLOR", &colors.TmNiceColor},
  };
  for (const auto& [name, byte] : bytes) {
    if (key != name) continue;
    if (const std::optional<uint8_t> v = ByteValue(value)) *byte = *v;
    return;
  }
  struct Flag {
    std::string_view Name;
    bool* Target;
    std::string_view On, Off;
  };
  const Flag flags[] = {
      {"ENCKLUDGE", &s.EncKludge, "ON", "OFF"},
      {"EXPLODEWINDOWS", &s.ExplodeWindows, "YES", "NO"},
      {"TAGLINEINSIGNATURE", &s.TaglineInSignature, "YES", "NO"},
      {"ENCRYPTTOSELF", &s.EncryptToSelf, "YES", "NO"},
      {"ADDRESSEEKEY", &s.AddresseeKey, "YES", "NO"},
      {"SIGNATURESTATUS", &s.SignatureStatus, "YES", "NO"},
  };
  for (const Flag& f : flags) {
    if (key != f.Name) continue;
    SetFlag(*f.Target, value, f.On, f.Off);
    return;
  }
  // Commands keep their letters: on a case-sensitive system an upper-cased command
  // names another program; "!F" and "!W" are recognised in any case where expanded.
  if (key == "VIEWCOMMAND") {
    s.ViewCommand = value;
  } else if (key == "EDITOR") {
    s.Editor = value;
  } else if (key == "PGPVERSION") {
    s.PgpVersion = value;
  } else if (key == "PGPOPTIONS") {
    // Stored ready to stand between two arguments.
    s.PgpOptions = value.empty() ? " " : " " + value + " ";
  } else if (key == "DEFAULTCHRS") {
    const std::vector<std::string> words = Words(value);
    if (!words.empty()) s.DefaultChrs = words[0];  // a level after the name is allowed
  } else if (key == "COLORS") {
    SetColors(colors, value);
  }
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
  constexpr long long Cap = 1LL << 40;  // far beyond a byte; keeps the sum from overflowing
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return std::nullopt;
    if (v < Cap) v = v * base + d;
  }
  return negative ? -v : v;
}

std::string CannotOpenConfigText(const std::string& programDir) {
  std::string dir = programDir;
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return "\xFE Could not open WENDAX.CFG in " + SystemTextToCp437(dir) + "! Using defaults.";
}

void LoadSettings(Settings& settings, ColorSet& colors, const std::string& programDir,
                  const LineWriter& writeLine) {
  PairFile file(programDir);
  if (!file.OpenPairFile("WENDAX.CFG")) {
    if (writeLine) writeLine(CannotOpenConfigText(programDir));
    return;
  }
  KeyValuePair pair;
  while (file.NextPair(pair)) Apply(settings, colors, UpperCase(pair.Key), pair.Value);
  file.ClosePairFile();
}

}  // namespace wx

/*
 * Reads a configuration file one KEY=value pair at a time, remembering the section the pairs stand
 * in. OpenPairFile comes first, then NextPair until it returns false; pair is written only when it
 * returns true.
 */
#include "control/pair_file.h"

#include "platform/file_lookup.h"
#include "support/config_line.h"
#include "support/strings.h"

namespace wx {

namespace {
constexpr size_t MaxKey = 20;
constexpr size_t MaxSection = 20;
constexpr size_t MaxValue = 40;
const CharSet Blank = Chars(" ");
}  // namespace

bool PairFile::OpenPairFile(const std::string& name) {
  ClosePairFile();
  // A pair before the first section line belongs to GLOBAL, also when the object is used for a
  // second file.
  section_ = "GLOBAL";
  const std::string path = FindFileNoCase(dir_, name);
  // The reader refuses a FIFO, a device or a directory without blocking on it.
  return file_.Open(path);
}

bool PairFile::NextPair(KeyValuePair& pair) {
  std::string_view view;
  while (file_.ReadLine(view)) {
    if (view.size() > MaxConfigLine) continue;  // not a line of a configuration file
    const std::string line(view.substr(0, MaxText));
    if (line.empty() || line[0] == ';') continue;
    if (line.size() >= 7 && UpperCase(line.substr(0, 7)) == "SECTION") {
      std::string rest = line.substr(7);
      TrimLeftSet(rest, Blank);
      // "Section = Mail" makes Mail the section of the pairs that follow.
      if (!rest.empty() && rest[0] == '=') {
        rest.erase(0, 1);
        TrimLeftSet(rest, Blank);
        section_ = rest.substr(0, MaxSection);
      }
      continue;
    }
    // The first "=" divides the line, so "EDITOR = ed x=1" gives "EDITOR" and "ed x=1".
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    TrimRightSet(key, Blank);
    std::string value = line.substr(eq + 1);
    TrimSet(value, Blank);
    // Blanks go before the cut, so they do not use up the 20 or 40 characters.
    pair.Key = key.substr(0, MaxKey);
    pair.Section = section_;
    pair.Value = value.substr(0, MaxValue);
    return true;
  }
  return false;
}

}  // namespace wx

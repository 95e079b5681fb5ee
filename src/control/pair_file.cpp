#include "control/pair_file.h"

#include "platform/file_lookup.h"
#include "support/config_line.h"
#include "support/strings.h"

namespace wx {

namespace {
constexpr size_t kMaxKey = 20;
constexpr size_t kMaxSection = 20;
constexpr size_t kMaxValue = 40;
const CharSet kBlank = Chars(" ");
}  // namespace

bool PairFile::OpenPairFile(const std::string& name) {
  ClosePairFile();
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
      TrimLeftSet(rest, kBlank);
      if (!rest.empty() && rest[0] == '=') {
        rest.erase(0, 1);
        TrimLeftSet(rest, kBlank);
        section_ = rest.substr(0, kMaxSection);
      }
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    TrimRightSet(key, kBlank);
    std::string value = line.substr(eq + 1);
    TrimSet(value, kBlank);
    pair.Key = key.substr(0, kMaxKey);
    pair.Section = section_;
    pair.Value = value.substr(0, kMaxValue);
    return true;
  }
  return false;
}

}  // namespace wx

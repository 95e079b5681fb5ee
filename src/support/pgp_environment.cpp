/*
 * Works out what is needed to run PGP on a message: paths in the PGP directory, two values from
 * its configuration file, and the message's absolute path. The configuration comes back as a
 * struct of its own, which the caller has to carry over into PgpEnvironment. Only the public
 * ring's path is remembered between calls.
 */
#include "support/pgp_environment.h"

#include <fstream>
#include <vector>

#include "platform/file_lookup.h"
#include "support/config_line.h"
#include "support/strings.h"
#include "support/text_file.h"

namespace wx {

std::string PgpEnvironment::PgpFile(const std::string& dosName) const {
  const std::string found = FindFileNoCase(PgpDir, dosName);
  return FileExists(found) ? found : JoinPath(PgpDir, LowerCase(dosName));
}

// A Program that is set is returned without a look at the disk; only the names in PgpDir are
// tested.
std::string PgpEnvironment::PgpProgram() const {
  if (!Program.empty()) return Program;
  const std::string exe = PgpFile("PGP.EXE");
  if (FileExists(exe)) return exe;
  const std::string unixName = JoinPath(PgpDir, "pgp");
  return FileExists(unixName) ? unixName : std::string();
}

const std::string& PgpEnvironment::PublicRing() {
  if (PubringPath.empty()) PubringPath = PgpFile("PUBRING.PGP");
  return PubringPath;
}

PgpConfig ReadPgpConfig(const std::string& path) {
  PgpConfig config;
  TextReader reader;
  if (!reader.Open(path)) return config;  // missing, or not a regular file
  config.Opened = true;
  std::string_view view;
  while (reader.ReadLine(view)) {
    if (view.size() > MaxConfigLine) continue;
    const std::string line(view.substr(0, 255));
    // Both keys are matched as prefixes, so blanks before the "=" do no harm.
    const std::string upper = UpperCase(line.substr(0, 7));
    std::string* target = nullptr;
    if (upper.compare(0, 6, "MYNAME") == 0)
      target = &config.MyName;
    else if (upper == "PUBRING")
      target = &config.Pubring;
    if (!target) continue;
    const auto eq = line.find('=');
    std::string value = eq == std::string::npos ? line : line.substr(eq + 1);
    // The line MyName = "Joe" gives Joe. An empty value also replaces an earlier one.
    TrimSet(value, Chars(" \""));
    *target = value;
  }
  return config;
}

std::string ShownPgpDirectory(const std::string& dir) {
  if (dir.size() <= 20) return dir;
  // A directory of 23 characters, "/home/joe/documents/pgp", becomes "...e/documents/pgp".
  return "..." + dir.substr(dir.size() - 15);
}

std::string MyNameWarningText(const std::string& dir, const std::string& configName) {
  return " Please specify the default UserID in " + ShownPgpDirectory(dir) + "/" + configName +
         " (\"MyName\")";
}

std::string AbsoluteMessagePath(const std::string& name, const std::string& cwd) {
  const std::string joined = (!name.empty() && name[0] == '/') ? name : JoinPath(cwd, name);
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= joined.size()) {
    size_t j = joined.find('/', i);
    if (j == std::string::npos) j = joined.size();
    const std::string part = joined.substr(i, j - i);
    if (part == "..") {
      // Resolved by text alone, without following links: "../b.txt" in /home/joe gives
      // /home/b.txt. At the root there is nothing to drop, so "/../x" is /x.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

}  // namespace wx

// The test side of the PGP test double (tests/doubles/pgp_double.cpp): a script builder
// that points the double at its script and log through the environment, and a reader
// of what the double logged, one record per run.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace wx::test {

inline std::string PgpDoublePath() {
  return std::string(WX_BINARY_DIR) + "/tests/doubles/pgp-double";
}

// A fresh directory under the system's temporary directory, removed with everything in
// it at the end.
class ScopedTempDir {
 public:
  ScopedTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wx-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScopedTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// One run of the double, as it logged it.
struct PgpDoubleRun {
  std::vector<std::string> args;                           // argv[0] first
  std::vector<std::pair<std::string, std::string>> files;  // argument, its content
  std::vector<std::string> inputs;                         // lines read from the terminal
  std::vector<std::string> env;                            // "NAME=value" or "NAME unset"
  std::vector<std::string> notes;
  std::vector<int> grandchildren;
  std::string tty;    // "rows=25 cols=80 icanon=1 echo=1 isig=1", or "none"
  int exitCode = -1;  // -1 when it did not end by itself
};

// Builds the double's script in dir/double.script and logs to dir/double.log; both are
// named in the environment (WX_DOUBLE_SCRIPT, WX_DOUBLE_LOG) while this object lives.
// The script file is rewritten on every call, so it is always ready to run.
class PgpDoubleScript {
 public:
  explicit PgpDoubleScript(const std::string& dir)
      : script_path_(dir + "/double.script"), log_path_(dir + "/double.log") {
    setenv("WX_DOUBLE_SCRIPT", script_path_.c_str(), 1);
    setenv("WX_DOUBLE_LOG", log_path_.c_str(), 1);
    Save();
  }
  ~PgpDoubleScript() {
    unsetenv("WX_DOUBLE_SCRIPT");
    unsetenv("WX_DOUBLE_LOG");
  }
  PgpDoubleScript(const PgpDoubleScript&) = delete;
  PgpDoubleScript& operator=(const PgpDoubleScript&) = delete;

  PgpDoubleScript& Print(const std::string& text) { return Line("print " + Escape(text)); }
  PgpDoubleScript& Write(const std::string& text) { return Line("write " + Escape(text)); }
  PgpDoubleScript& PrintToStderr(const std::string& text) { return Line("eprint " + Escape(text)); }
  // A prompt (may be empty), then a line read from the terminal; for a pass phrase the
  // echo is off before the prompt shows, so nothing typed at the prompt is seen.
  PgpDoubleScript& ReadLine(const std::string& prompt = "") {
    return Line("readline " + Escape(prompt));
  }
  PgpDoubleScript& ReadPassPhrase(const std::string& prompt = "") {
    return Line("readpass " + Escape(prompt));
  }
  PgpDoubleScript& Output(const std::string& path, const std::string& content) {
    return Line("output " + path + " " + Escape(content));
  }
  PgpDoubleScript& Copy(const std::string& from, const std::string& to) {
    return Line("copy " + from + " " + to);
  }
  PgpDoubleScript& Cat(const std::string& path) { return Line("cat " + path); }
  PgpDoubleScript& LogTty() { return Line("tty"); }
  PgpDoubleScript& LogEnv(const std::string& name) { return Line("env " + name); }
  PgpDoubleScript& Note(const std::string& text) { return Line("note " + Escape(text)); }
  PgpDoubleScript& Sleep(int ms) { return Line("sleep " + std::to_string(ms)); }
  PgpDoubleScript& Hang() { return Line("hang"); }
  // Goes on when the terminal hangs up (as a program that catches SIGHUP would).
  PgpDoubleScript& IgnoreHangup() { return Line("ignore-hup"); }
  // Sends sig to the program that runs the double.
  PgpDoubleScript& KillParent(int sig) { return Line("kill-parent " + std::to_string(sig)); }
  PgpDoubleScript& CloseTty() { return Line("close-tty"); }
  PgpDoubleScript& Grandchild(int ms) { return Line("grandchild " + std::to_string(ms)); }
  PgpDoubleScript& Exit(int code) { return Line("exit " + std::to_string(code)); }
  PgpDoubleScript& NextRun() { return Line("next"); }
  // The script also answers the background signature check's runs (--signature-status);
  // without this line the double does not know that question, as a PGP 2.6 does not.
  PgpDoubleScript& AnswersSignatureStatus() { return Line("signature-status"); }
  PgpDoubleScript& Line(const std::string& line) {
    script_ += line + "\n";
    Save();
    return *this;
  }
  // A new script, and an empty log.
  void Reset() {
    script_.clear();
    Save();
    std::remove(log_path_.c_str());
  }

  const std::string& LogPath() const { return log_path_; }

  std::vector<PgpDoubleRun> Runs() const { return ReadLog(log_path_); }

  // Any text as the script writes it: every byte that is not plain printable ASCII, and
  // the backslash, as \xHH.
  static std::string Escape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
      if (c >= 0x20 && c < 0x7F && c != '\\') {
        out += static_cast<char>(c);
      } else {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
      }
    }
    return out;
  }

  static std::vector<PgpDoubleRun> ReadLog(const std::string& path) {
    std::vector<PgpDoubleRun> runs;
    std::ifstream in(path, std::ios::binary);
    if (!in) return runs;
    std::ostringstream s;
    s << in.rdbuf();
    const std::string log = s.str();
    size_t pos = 0;
    while (pos < log.size()) {
      const size_t space = log.find(' ', pos);
      const size_t colon = log.find(':', space);
      if (space == std::string::npos || colon == std::string::npos) {
        throw std::runtime_error("pgp-double log is damaged");
      }
      const std::string key = log.substr(pos, space - pos);
      const size_t len = std::stoul(log.substr(space + 1, colon - space - 1));
      if (colon + 1 + len >= log.size() + 1) throw std::runtime_error("pgp-double log cut");
      const std::string value = log.substr(colon + 1, len);
      pos = colon + 1 + len + 1;  // the value and its line end
      if (key == "run") {
        runs.emplace_back();
        continue;
      }
      if (runs.empty()) throw std::runtime_error("pgp-double log without a run");
      PgpDoubleRun& run = runs.back();
      if (key == "arg") {
        run.args.push_back(value);
      } else if (key == "file") {
        run.files.emplace_back(value, "");
      } else if (key == "content" && !run.files.empty()) {
        run.files.back().second = value;
      } else if (key == "input") {
        run.inputs.push_back(value);
      } else if (key == "env") {
        run.env.push_back(value);
      } else if (key == "note") {
        run.notes.push_back(value);
      } else if (key == "grandchild") {
        run.grandchildren.push_back(std::stoi(value));
      } else if (key == "tty") {
        run.tty = value;
      } else if (key == "exit") {
        run.exitCode = std::stoi(value);
      }
    }
    return runs;
  }

 private:
  void Save() const {
    std::ofstream out(script_path_, std::ios::binary | std::ios::trunc);
    out << script_;
  }

  std::string script_path_;
  std::string log_path_;
  std::string script_;
};

}  // namespace wx::test

// Looking for plain text left behind: every file in a few directories (not their
// subdirectories) that holds any of a set of lines.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testutil/temp_dir.h"

namespace wx::testutil {

// A line no file holds by chance, not even the test's own source (a compiler may be
// writing its assembly into $TMPDIR at this moment): made when the test runs.
inline std::string UniqueLine(const std::string& words) {
  static unsigned counter = 0;
  return words + " " + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// $TMPDIR, or /tmp.
inline std::string TempDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp == '/' ? tmp : "/tmp";
}

// When the test program started: a file left by it is no older than that (less a
// moment for a coarse file clock), so the older files of a shared $TMPDIR are not read.
inline const std::filesystem::file_time_type TestStart =
    std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);

// The regular files in dirs holding one of lines, except the files in except; only
// files written since the test program started are read.
inline std::vector<std::string> FilesHolding(const std::vector<std::string>& dirs,
                                             const std::vector<std::string>& lines,
                                             const std::set<std::string>& except = {}) {
  std::vector<std::string> found;
  std::set<std::filesystem::path> skip;
  for (const std::string& e : except) skip.insert(std::filesystem::weakly_canonical(e));
  for (const std::string& dir : dirs) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      std::error_code ec2;
      if (!entry.is_regular_file(ec2) || skip.count(std::filesystem::weakly_canonical(entry.path())))
        continue;
      if (entry.last_write_time(ec2) < TestStart || ec2) continue;
      const std::string bytes = ReadBytes(entry.path().string());
      for (const std::string& line : lines) {
        if (bytes.find(line) != std::string::npos) {
          found.push_back(entry.path().string());
          break;
        }
      }
    }
  }
  return found;
}

// The names in dir (files of every kind), for "nothing else is there".
inline std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace wx::testutil

#include "message/message_files.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/file_lookup.h"

namespace wx {

MessageName SplitMessageName(const std::string& path) {
  MessageName n;
  const size_t slash = path.find_last_of('/');
  n.Dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string::npos || dot == 0) {
    n.Base = name;
  } else {
    n.Base = name.substr(0, dot);
    n.Ext = name.substr(dot);
  }
  return n;
}

std::string WorkFilePath(const std::string& current_dir) {
  return JoinPath(current_dir, WorkFileName);
}

std::string PgpOutputFileName(const std::string& message_file) {
  return SplitMessageName(message_file).Base + ".asc";
}

std::string PgpOutputFilePath(const std::string& current_dir, const std::string& message_file) {
  return JoinPath(current_dir, PgpOutputFileName(message_file));
}

PgpOutput ChoosePgpOutput(const std::string& current_dir, const std::string& message_file) {
  const std::string base = SplitMessageName(message_file).Base;
  PgpOutput out{base, JoinPath(current_dir, base + ".asc")};
  for (int n = 1; n < 10000; ++n) {
    struct stat st {};
    // lstat: a dangling link of that name is taken too; PGP would write through it.
    if (::lstat(out.Path.c_str(), &st) != 0 && errno == ENOENT) break;
    out.Base = base + "_" + std::to_string(n);
    out.Path = JoinPath(current_dir, out.Base + ".asc");
  }
  return out;
}

std::string RewriteFilePath(const std::string& message_file) {
  const std::string dir = SplitMessageName(message_file).Dir;
  return dir.empty() ? WorkFileName : dir + WorkFileName;
}

}  // namespace wx

/*
 * Derives the names of the files around one message operation and turns a finished MessageResult
 * into what the menu is told. Nothing is remembered between calls. ChoosePgpOutput looks at the
 * directory as it stands, so a caller keeps the PgpOutput it got: asking again once PGP has
 * written would give another name.
 */
#include "message/message_files.h"

#include <sys/stat.h>

#include <cerrno>

#include "message/collar.h"
#include "platform/file_lookup.h"

namespace wx {

MessageName SplitMessageName(const std::string& path) {
  MessageName n;
  const size_t slash = path.find_last_of('/');
  n.Dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Searched in the name alone, so a dot in a directory does not count: "/a.b/MSG" gives Dir
  // "/a.b/", Base "MSG" and an empty Ext.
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

std::string WorkFilePath(const std::string& currentDir) {
  return JoinPath(currentDir, WorkFileName);
}

std::string PgpOutputFileName(const std::string& messageFile) {
  return SplitMessageName(messageFile).Base + ".asc";
}

std::string PgpOutputFilePath(const std::string& currentDir, const std::string& messageFile) {
  return JoinPath(currentDir, PgpOutputFileName(messageFile));
}

PgpOutput ChoosePgpOutput(const std::string& currentDir, const std::string& messageFile) {
  const std::string base = SplitMessageName(messageFile).Base;
  PgpOutput out{base, JoinPath(currentDir, base + ".asc")};
  // Only ENOENT makes a name free; any other lstat error counts as taken. With MSG.asc and
  // MSG_1.asc present, the third pass stops at MSG_2.asc.
  for (int n = 1; n < 10000; ++n) {
    struct stat st {};
    // lstat: a dangling link of that name is taken too; PGP would write through it.
    if (::lstat(out.Path.c_str(), &st) != 0 && errno == ENOENT) break;
    out.Base = base + "_" + std::to_string(n);
    out.Path = JoinPath(currentDir, out.Base + ".asc");
  }
  return out;
}

std::string RewriteFilePath(const std::string& messageFile) {
  const std::string dir = SplitMessageName(messageFile).Dir;
  // Dir still ends in its slash, so the name is simply appended.
  return dir.empty() ? WorkFileName : dir + WorkFileName;
}

OperationResult ResultOf(const MessageResult& r) {
  switch (r.Code) {
    case 0:
      return OperationResult::Ok();
    case CollarNoClearsig:
      return OperationResult::Collar(CollarOutcome::NoClearsig);
    case CollarNotCollared:
      return OperationResult::Collar(CollarOutcome::NotCollared);
    default:
      return OperationResult::Reported();
  }
}

}  // namespace wx

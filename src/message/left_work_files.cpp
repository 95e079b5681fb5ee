/*
 * Clears a killed run's scratch files and stale recipient list from the work directory and the
 * message's rewrite directory, with one lock over both held until the end.
 */
#include "message/left_work_files.h"

#include <unistd.h>

#include "message/message_rewrite.h"
#include "pgprun/pgp_command.h"
#include "pgprun/recipients.h"
#include "platform/file_lookup.h"
#include "support/directory_lock.h"
#include "support/text_file.h"

namespace wx {

void RemoveLeftWorkFiles(const std::string& workDir, const std::string& messageFile) {
  std::vector<std::string> dirs = {workDir};
  if (!messageFile.empty()) dirs.push_back(RewriteDirectory(messageFile));
  DirectoryLock lock(dirs);
  // Another run working there: what stands there is its own.
  if (!lock.TryTake()) return;
  for (const std::string& dir : dirs) {
    const std::string left = JoinPath(dir, WorkFileName);
    // The message may itself be the file of that name; it is skipped before the leftover test can
    // condemn it.
    if (!messageFile.empty() && SameFile(left, messageFile)) continue;
    if (IsLeftScratchFile(left)) ::unlink(left.c_str());
  }
  const std::string list = JoinPath(workDir, RecipientListFile);
  if (IsStaleRecipientFile(list)) ::unlink(list.c_str());
}

}  // namespace wx

#include "message/message_rewrite.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "message/message_files.h"
#include "platform/partial_files.h"
#include "support/text_file.h"

namespace wx {

namespace {
// The file a link points to, so that the link itself survives the rename; the name as
// given for anything else (or a link that leads nowhere).
std::string ReplacedFile(const std::string& messageFile) {
  struct stat st {};
  if (::lstat(messageFile.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return messageFile;
  char* real = ::realpath(messageFile.c_str(), nullptr);
  if (!real) return messageFile;
  std::string target = real;
  ::free(real);
  return target;
}
}  // namespace

MessageRewrite::MessageRewrite(std::string messageFile)
    : messageFile_(std::move(messageFile)),
      target_(ReplacedFile(messageFile_)),
      path_(RewriteFilePath(target_)) {}

MessageRewrite::~MessageRewrite() {
  if (created_) Discard();
}

bool MessageRewrite::MessageWritable() const {
  struct stat st {};
  if (::stat(target_.c_str(), &st) != 0) return false;
  // No write bit at all is a read-only message even for the superuser.
  return (st.st_mode & 0222) != 0 && ::access(target_.c_str(), W_OK) == 0;
}

bool MessageRewrite::Create() {
  // A message that is itself called WENDAX.TMP must not be truncated by its own rewrite.
  if (SameFile(path_, target_)) return false;
  {
    partial_files::HoldEndSignals hold;  // remembered from the moment it is there
    if (!out_.Create(path_)) return false;
    created_ = true;
    partialSlot_ = partial_files::Remember(path_);
  }
  out_.StartWritebackEarly();  // Commit syncs it
  // The rewritten message keeps its owner and group where this process may give them
  // (always as root: a message of another user's must not become root's), then who may
  // read it; the owner first, as a change of owner clears the set-ID bits.
  // Who may read it is given only once it is whole, just before it takes the message's
  // place: until then (a decrypted text, say) it is this user's alone, and one that a run
  // killed outright leaves looks like the leftover it is.
  const int fd = out_.Descriptor();
  struct stat made {};
  if (::fstat(fd, &made) == 0) {
    device_ = made.st_dev;
    inode_ = made.st_ino;
  }
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0) {
    // Where neither can be given, the file stays this process's (the fortified fchown
    // wants its result looked at).
    if (::fchown(fd, st.st_uid, st.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
    }
    mode_ = st.st_mode & 07777;
  }
  return true;
}

bool MessageRewrite::Commit() {
  if (!created_) return false;
  if (mode_) (void)::fchmod(out_.Descriptor(), *mode_);
  if (!out_.Close(/*sync=*/true)) {
    Discard();
    return false;
  }
  if (std::rename(path_.c_str(), target_.c_str()) != 0) {
    // The message is as it was; the new text (a decrypted one, perhaps) goes too.
    Discard();
    return false;
  }
  created_ = false;
  partial_files::Forget(partialSlot_);
  partialSlot_ = -1;
  return true;
}

void MessageRewrite::Discard() {
  out_.Close();
  struct stat st {};
  // Only the file this rewrite made: whatever came to stand under its name is left alone.
  if (created_ && ::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ &&
      st.st_ino == inode_)
    ::unlink(path_.c_str());
  created_ = false;
  partial_files::Forget(partialSlot_);
  partialSlot_ = -1;
}

std::string MessageRewrite::FailureText() const {
  return "Error: cannot write message " + messageFile_;
}

std::string RewriteDirectory(const std::string& messageFile) {
  const std::string dir = SplitMessageName(ReplacedFile(messageFile)).Dir;
  return dir.empty() ? std::string() : dir;
}

DirectoryLock OperationLock(const std::string& workDir, const std::string& messageFile) {
  return DirectoryLock({workDir, RewriteDirectory(messageFile)});
}

MessageResult ReportedFailure(std::string box) {
  MessageResult result;
  result.Code = ReportedByItself;
  result.Box = std::move(box);
  return result;
}

std::optional<MessageResult> StartRewrite(const std::string& messageFile, TextReader& in,
                                          MessageRewrite& rewrite) {
  if (!in.Open(messageFile))
    return ReportedFailure("Error opening " + messageFile + ", cannot write message");
  if (!rewrite.MessageWritable()) return ReportedFailure(rewrite.FailureText());
  if (!rewrite.Create()) return ReportedFailure("Error opening WENDAX.TMP, cannot write message");
  rewrite.SetLineEnd(in.LineEnd());
  return std::nullopt;
}
std::optional<MessageResult> FinishRewrite(std::initializer_list<TextReader*> inputs,
                                           MessageRewrite& rewrite) {
  for (TextReader* in : inputs)
    if (in->Failed()) return ReportedFailure(rewrite.FailureText());
  // The old message and PGP's output are freed after the result is shown.
  for (TextReader* in : inputs) in->CloseLater();
  if (!rewrite.Commit()) return ReportedFailure(rewrite.FailureText());
  return std::nullopt;
}

}  // namespace wx

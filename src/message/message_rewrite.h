// Replacing a MessageFile: the new text is written to the RewriteFile beside it and
// renamed over it, so at every moment the old message or the whole new one is there. A
// MessageFile that is a symbolic link has its target replaced, in the target's own
// directory; the link stays. The new message ends its lines as the old one did.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "message/message_files.h"
#include "support/directory_lock.h"
#include "support/text_file.h"

namespace wx {

class MessageRewrite {
 public:
  explicit MessageRewrite(std::string messageFile);
  ~MessageRewrite();  // discards an uncommitted RewriteFile
  MessageRewrite(const MessageRewrite&) = delete;
  MessageRewrite& operator=(const MessageRewrite&) = delete;

  // Whether the user may replace the MessageFile: a message without write permission
  // is refused and left as it is.
  bool MessageWritable() const;
  // Creates the RewriteFile with the MessageFile's permissions; false when it cannot.
  bool Create();
  // The line end of the new message; set it from the reader of the old one.
  void SetLineEnd(std::string_view lineEnd) { out_.SetLineEnd(lineEnd); }
  void WriteLine(std::string_view line) { out_.WriteLine(line); }
  // A line as it was read: with the line end only when it had one (the last line of a
  // message may have none, and keeps none).
  void WriteLineAsRead(std::string_view line, bool hadEnd) {
    if (hadEnd)
      out_.WriteLine(line);
    else
      out_.Write(line);
  }
  // Every line left in in, in large blocks where the line ends already agree.
  void CopyRest(TextReader& in) { in.CopyRest(out_); }
  // Gives the RewriteFile the MessageFile's permissions (it is 0600 while it is written),
  // flushes it to the disk and renames it over the MessageFile. On a failed write or a
  // failed rename the RewriteFile is removed: the MessageFile is then as it was.
  bool Commit();
  // Closes and removes the RewriteFile; the MessageFile stays as it was.
  void Discard();

  const std::string& Path() const { return path_; }
  // The text for a failed commit.
  std::string FailureText() const;

 private:
  std::string messageFile_;
  std::string target_;  // the file replaced: the MessageFile, or the target of its link
  std::string path_;
  TextWriter out_;
  bool created_ = false;
  int partialSlot_ = -1;
  dev_t device_ = 0;  // the RewriteFile made
  ino_t inode_ = 0;
  std::optional<mode_t> mode_;  // the MessageFile's, given at Commit
};

// The directory the RewriteFile of messageFile goes in: the message's, or its link
// target's.
std::string RewriteDirectory(const std::string& messageFile);
// The lock of the directories an operation on messageFile writes in: workDir (WENDAX.TMP,
// PGP's output, pgpusers.lst, the key extracts) and the RewriteFile's.
DirectoryLock OperationLock(const std::string& workDir, const std::string& messageFile);

// A failure the operation shows itself, in a MessageBox.
MessageResult ReportedFailure(std::string box);

// The start every rewrite shares: the message opened for reading and the RewriteFile
// created beside it. The failure to show when either cannot be.
std::optional<MessageResult> StartRewrite(const std::string& messageFile, TextReader& in,
                                          MessageRewrite& rewrite);

// The end every rewrite shares, once everything is written: when no input failed, the
// inputs are closed and the RewriteFile put in the message's place. The failure to show
// otherwise; the message is then as it was.
std::optional<MessageResult> FinishRewrite(std::initializer_list<TextReader*> inputs,
                                           MessageRewrite& rewrite);

}  // namespace wx

#include "message/message_rewrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "message/message_files.h"
#include "support/text_file.h"

namespace wx {

MessageRewrite::MessageRewrite(std::string message_file)
    : message_file_(std::move(message_file)), path_(RewriteFilePath(message_file_)) {}

MessageRewrite::~MessageRewrite() {
  if (created_) Discard();
}

bool MessageRewrite::Create() {
  // A message that is itself called WENDAX.TMP must not be truncated by its own rewrite.
  if (SameFile(path_, message_file_)) return false;
  if (!out_.Create(path_)) return false;
  created_ = true;
  // The rewritten message keeps who may read it.
  struct stat st {};
  if (::stat(message_file_.c_str(), &st) == 0)
    (void)::fchmod(out_.Descriptor(), st.st_mode & 07777);
  return true;
}

bool MessageRewrite::Commit() {
  if (!created_) return false;
  if (!out_.Close(/*sync=*/true)) {
    Discard();
    return false;
  }
  created_ = false;
  return std::rename(path_.c_str(), message_file_.c_str()) == 0;
}

void MessageRewrite::Discard() {
  out_.Close();
  if (created_) ::unlink(path_.c_str());
  created_ = false;
}

std::string MessageRewrite::FailureText() const {
  return "Error: cannot write message " + message_file_;
}

MessageResult ReportedFailure(std::string box) {
  MessageResult result;
  result.Code = kReportedByItself;
  result.Box = std::move(box);
  return result;
}

std::optional<MessageResult> StartRewrite(const std::string& message_file, TextReader& in,
                                          MessageRewrite& rewrite) {
  if (!in.Open(message_file))
    return ReportedFailure("Error opening " + message_file + ", cannot write message");
  if (!rewrite.Create()) return ReportedFailure("Error opening WENDAX.TMP, cannot write message");
  return std::nullopt;
}

std::optional<MessageResult> FinishRewrite(std::initializer_list<TextReader*> inputs,
                                           MessageRewrite& rewrite) {
  for (TextReader* in : inputs)
    if (in->Failed()) return ReportedFailure(rewrite.FailureText());
  for (TextReader* in : inputs) in->Close();
  if (!rewrite.Commit()) return ReportedFailure(rewrite.FailureText());
  return std::nullopt;
}

}  // namespace wx

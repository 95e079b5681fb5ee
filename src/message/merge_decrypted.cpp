#include "message/merge_decrypted.h"


#include "message/message_layout.h"
#include "message/message_rewrite.h"
#include "message/work_file.h"
#include "support/scratch_file.h"
#include "support/strings.h"
#include "support/text_file.h"

namespace wx {

namespace {
constexpr size_t Cols = 80;
constexpr size_t Rows = 25;
const CharSet Blank = Chars(" ");

std::string Trimmed(std::string_view text) {
  std::string s(text);
  TrimSet(s, Blank);
  return s;
}
}  // namespace

std::vector<std::string> BadSignatureSearch::WarningBlock(std::string_view screen) const {
  screen = screen.substr(0, Cols * Rows);
  const size_t p = Search(screen, 1, screen.size(), BadSignaturePhrase, table_);
  if (p == 0) return {};
  const size_t row = (p - 1) / Cols;  // 0-based
  const size_t col = (p - 1) % Cols;
  const size_t rowStart = row * Cols;
  // Column 80 is left out: on DOS it may hold the first character of a wrapped line.
  const size_t firstEnd = std::min(rowStart + Cols - 1, screen.size());
  std::vector<std::string> block{"*** Wendax WARNING ***"};
  block.push_back(col < Cols - 1 ? Trimmed(screen.substr(p - 1, firstEnd - (p - 1))) : "");
  const size_t next = rowStart + Cols;
  block.push_back(row + 1 < Rows && next < screen.size()
                      ? Trimmed(screen.substr(next, std::min(Cols - 1, screen.size() - next)))
                      : "");
  block.push_back("");
  return block;
}

MessageResult MergeDecrypted(const std::string& messageFile, const std::string& pgpOutputFile,
                             const std::vector<std::string>& warning) {
  MessageResult result;
  TextReader message;
  MessageRewrite rewrite(messageFile);
  if (auto failed = StartRewrite(messageFile, message, rewrite)) return *failed;
  for (const std::string& w : warning) rewrite.WriteLine(w);

  std::string_view line;
  bool have = false;
  while ((have = message.ReadLine(line)) && !IsArmorBegin(line))
    if (!IsEncKludge(line)) rewrite.WriteLine(line);

  TextReader output;
  // An empty output is no output: the armored block must not be replaced with nothing.
  if (!output.Open(pgpOutputFile) || output.Empty()) {
    result.Code = ReportedByItself;
    result.ScreenLine = "\xFE File " + UpperCase(SplitMessageName(messageFile).Base) + ".ASC" +
                        " not found! (Message for your eyes only?)";
    return result;  // rewrite removes the RewriteFile; the message keeps its content
  }
  rewrite.CopyRest(output);

  // The armored block is gone; what followed it stays. The block's lines are passed over
  // where they lie: only a line that starts with '-' can end it.
  if (have && !IsArmorEnd(line))
    have = message.SkipLinesUntil([](std::string_view l) { return IsArmorEnd(l); }, line, "-");
  if (have) rewrite.CopyRest(message);

  const bool outputIsMessage = SameFile(pgpOutputFile, messageFile);
  // Only the output that was read goes: not a file put under its name since.
  const FileStamp read = output.Stamp();
  if (auto failed = FinishRewrite({&message, &output}, rewrite)) return *failed;
  if (!outputIsMessage) RemoveIfStill(pgpOutputFile, read.Device, read.Inode);
  return result;
}

}  // namespace wx

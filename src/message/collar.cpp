#include "message/collar.h"

#include <functional>

#include "message/message_rewrite.h"
#include "message/work_file.h"
#include "support/line_scan.h"
#include "support/text_file.h"

namespace wx {

namespace {

// The hex escape ends at P because P is no hex digit; a text starting with A to F would be drawn
// into it. The prefix is four characters long.
constexpr char HiddenPrefix[] = "\x01PGP";

bool IsHiddenLine(std::string_view line) {
  return line.starts_with(HiddenPrefix);
}

// Runs transform over the whole message into the RewriteFile; transform returns
// whether it found what it looks for. Only then is the message replaced. A message
// without the marker line needs no RewriteFile at all, so checking or decrypting a
// message that is not collared also works where nothing may be written.
MessageResult Rewrite(const std::string& messageFile, int16_t nothingFound,
                      const std::string& marker,
                      const std::function<bool(TextReader&, MessageRewrite&)>& transform) {
  MessageResult result;
  result.Code = nothingFound;
  // Most messages hold no marker line: one quick look through the file says so without
  // reading it line by line (Decrypt asks first, on every message).
  int error = 0;
  if (!HasLineIgnoringCase(messageFile, marker, error) && error == 0) return result;
  TextReader in;
  if (!in.Open(messageFile))
    return ReportedFailure("Error opening " + messageFile + ", cannot write message");
  bool marked = false;
  std::string line;
  while (!marked && in.ReadLine(line)) marked = line == marker;
  if (in.Failed()) return ReportedFailure("Error: cannot write message " + messageFile);
  in.Close();
  if (!marked) return result;
  MessageRewrite rewrite(messageFile);
  if (auto failed = StartRewrite(messageFile, in, rewrite)) return *failed;
  if (!transform(in, rewrite) && !in.Failed()) {
    rewrite.Discard();
    return result;
  }
  if (auto failed = FinishRewrite({&in}, rewrite)) return *failed;
  result.Code = 0;
  return result;
}

bool CollarLines(TextReader& in, MessageRewrite& out) {
  bool found = false;
  std::string line;
  while (in.ReadLine(line)) {
    if (line == BeginSigned) {
      out.WriteLine(CollarMarker);
      found = true;
    } else if (line == BeginSignature) {
      // Neither the begin nor the end line of the block is written, since Uncollaring supplies
      // both again. An empty line becomes the bare prefix; any other gets the prefix, a blank and
      // its text.
      while (in.ReadLine(line) && line != EndSignature)
        out.WriteLine(line.empty() ? std::string(HiddenPrefix) : HiddenPrefix + (" " + line));
    } else {
      out.WriteLine(line);
    }
  }
  return found;
}

bool UncollarLines(TextReader& in, MessageRewrite& out) {
  Uncollaring lines([&out](std::string_view line) { out.WriteLine(line); });
  std::string_view line;
  while (in.ReadLine(line)) lines.Take(line);
  lines.Finish();
  // Only the marker counts as found: hidden lines without it do not lead to a rewrite.
  return lines.FoundMarker();
}

}  // namespace

void Uncollaring::Take(std::string_view line) {
  if (inBlock_) {
    if (IsHiddenLine(line)) {
      // Five characters are the prefix and its blank, so "^APGP abc" gives "abc"; the bare prefix,
      // four long, gives back an empty line.
      sink_(line.size() > 5 ? line.substr(5) : std::string_view());
      return;
    }
    sink_(EndSignature);
    inBlock_ = false;
    // the line that ended the block is handled like any other
  }
  if (line == CollarMarker) {
    sink_(BeginSigned);
    found_ = true;
  } else if (IsHiddenLine(line)) {
    sink_(BeginSignature);
    // The first hidden line already holds block text, so it yields two lines: the begin line and
    // its own content.
    sink_(line.size() > 5 ? line.substr(5) : std::string_view());
    inBlock_ = true;
  } else {
    sink_(line);
  }
}

void Uncollaring::Finish() {
  // Needed when the message ends in hidden lines, as no later line comes to close the block.
  // Clearing inBlock_ keeps a second call from writing the end line again.
  if (inBlock_) sink_(EndSignature);
  inBlock_ = false;
}

bool IsCollared(const std::string& messageFile) {
  int error = 0;
  if (!HasLineIgnoringCase(messageFile, CollarMarker, error) && error == 0) return false;
  TextReader in;
  if (!in.Open(messageFile)) return false;
  std::string_view line;
  while (in.ReadLine(line))
    if (line == CollarMarker) return true;
  return false;
}

MessageResult Collar(const std::string& messageFile) {
  return Rewrite(messageFile, CollarNoClearsig, BeginSigned, CollarLines);
}

MessageResult Uncollar(const std::string& messageFile) {
  return Rewrite(messageFile, CollarNotCollared, CollarMarker, UncollarLines);
}

bool IsSignedMessage(const std::string& file) {
  TextReader in;
  if (!in.Open(file)) return false;
  const std::string begin = BeginSigned;
  std::string line;
  // Matches the start of a line, so trailing characters do not matter, whereas IsCollared wants
  // the marker to be the whole line.
  while (in.ReadLine(line))
    if (line.starts_with(begin) || line.starts_with(CollarMarker)) return true;
  return false;
}

}  // namespace wx

#include "message/merge_back.h"


#include "message/message_rewrite.h"
#include "message/work_file.h"
#include "support/scratch_file.h"
#include "support/text_file.h"

namespace wx {

namespace {
// Steps from the first body line, just read, to the line that starts the trailer, which
// is then read into line; false when the body runs to the end of the text. With a span
// that still fits the message, this is one seek; otherwise every body line is read.
bool SkipBody(TextReader& message, const MessageLayout& layout, const BodySpan* body,
              std::string_view& line) {
  auto trailerStart = [&layout](std::string_view l) { return layout.IsTrailerStart(l); };
  if (body && body->TaglineInSignature == layout.TaglineInSignature() &&
      message.LineOffset() == body->FirstLine && body->Trailer > body->FirstLine &&
      message.Unchanged(body->Message)) {
    if (body->Trailer >= body->Message.Size) return false;
    // The byte before the trailer ends a line, and a trailer line starts there.
    std::string_view end;
    if (message.SeekTo(body->Trailer - 1) && message.ReadLine(end) && end.empty() &&
        message.ReadLine(line) && message.LineOffset() == body->Trailer && trailerStart(line))
      return true;
    // Not what the span said after all: read the body through.
    if (!message.SeekTo(body->FirstLine) || !message.ReadLine(line)) return false;
  }
  return message.SkipLinesUntil(trailerStart, line, layout.TrailerStartBytes());
}
}  // namespace

bool IsEncryptOperation(uint16_t operation) {
  return operation == OpEncrypt || operation == OpSignAndEncrypt || operation == HotkeyEncrypt ||
         operation == HotkeySignAndEncrypt;
}

std::string EncKludgeLine(const std::string& pgpOutputFile) {
  std::string kludge =
      "\x01"
      "ENC: PGP";
  TextReader in;
  if (!in.Open(pgpOutputFile)) return kludge;
  std::string line;
  while (in.ReadLine(line)) {
    if (line.size() > 9 && line.compare(0, 9, "Version: ") == 0)
      return kludge + " " + line.substr(9);
  }
  return kludge;
}

void AddEncKludge(MessageRewrite& rewrite, const std::string& pgpOutputFile) {
  rewrite.WriteLine(EncKludgeLine(pgpOutputFile));
}

MessageResult MergeBack(const std::string& messageFile, const std::string& pgpOutputFile,
                        uint16_t operation, const MessageLayout& layout, bool encKludge,
                        const BodySpan* body) {
  MessageResult result;
  TextReader message;
  MessageRewrite rewrite(messageFile);
  if (auto failed = StartRewrite(messageFile, message, rewrite)) return *failed;

  MessageLayout::Scanner scan = layout.Scan();
  std::string_view line;
  bool haveLine = false;  // line holds the first line after the header
  Section section = Section::Header;
  while (message.ReadLine(line)) {
    section = scan.Classify(line);
    if (section != Section::Header) {
      haveLine = true;
      break;
    }
    if (!IsEncKludge(line) || scan.LastWasCarried()) rewrite.WriteLine(line);
  }

  TextReader output;
  // An empty output is no output: the old body must not be replaced with nothing.
  if (!output.Open(pgpOutputFile) || output.Empty()) {
    // The RewriteFile goes with rewrite; the message is untouched.
    return ReportedFailure("Error opening file " + pgpOutputFile);
  }
  if (encKludge && IsEncryptOperation(operation)) AddEncKludge(rewrite, pgpOutputFile);
  rewrite.CopyRest(output);

  // The old body is dropped; the trailer follows PGP's output unchanged.
  if (haveLine && section == Section::Body) haveLine = SkipBody(message, layout, body, line);
  if (haveLine) {
    rewrite.WriteLine(line);
    rewrite.CopyRest(message);
  }

  const bool outputIsMessage = SameFile(pgpOutputFile, messageFile);
  // Only the output that was read goes: not a file put under its name since.
  const FileStamp read = output.Stamp();
  if (auto failed = FinishRewrite({&message, &output}, rewrite)) return *failed;
  if (!outputIsMessage) RemoveIfStill(pgpOutputFile, read.Device, read.Inode);
  return result;
}

}  // namespace wx

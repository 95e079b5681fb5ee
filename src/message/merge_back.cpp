#include "message/merge_back.h"

#include <unistd.h>

#include "message/message_rewrite.h"
#include "support/text_file.h"

namespace wx {

bool IsEncryptOperation(uint16_t operation) {
  return operation == kOpEncrypt || operation == kOpSignAndEncrypt || operation == kHotkeyEncrypt ||
         operation == kHotkeySignAndEncrypt;
}

std::string EncKludgeLine(const std::string& pgp_output_file) {
  std::string kludge =
      "\x01"
      "ENC: PGP";
  TextReader in;
  if (!in.Open(pgp_output_file)) return kludge;
  std::string line;
  while (in.ReadLine(line)) {
    if (line.size() > 9 && line.compare(0, 9, "Version: ") == 0)
      return kludge + " " + line.substr(9);
  }
  return kludge;
}

void AddEncKludge(MessageRewrite& rewrite, const std::string& pgp_output_file) {
  rewrite.WriteLine(EncKludgeLine(pgp_output_file));
}

MessageResult MergeBack(const std::string& message_file, const std::string& pgp_output_file,
                        uint16_t operation, const MessageLayout& layout, bool enc_kludge) {
  MessageResult result;
  TextReader message;
  MessageRewrite rewrite(message_file);
  if (auto failed = StartRewrite(message_file, message, rewrite)) return *failed;

  MessageLayout::Scanner scan = layout.Scan();
  std::string_view line;
  bool have_line = false;  // line holds the first line after the header
  Section section = Section::Header;
  while (message.ReadLine(line)) {
    section = scan.Classify(line);
    if (section != Section::Header) {
      have_line = true;
      break;
    }
    if (!IsEncKludge(line) || scan.LastWasCarried()) rewrite.WriteLine(line);
  }

  TextReader output;
  // An empty output is no output: the old body must not be replaced with nothing.
  if (!output.Open(pgp_output_file) || output.Empty()) {
    // The RewriteFile goes with rewrite; the message is untouched.
    return ReportedFailure("Error opening file " + pgp_output_file);
  }
  if (enc_kludge && IsEncryptOperation(operation)) AddEncKludge(rewrite, pgp_output_file);
  rewrite.CopyRest(output);

  // The old body is dropped; the trailer follows PGP's output unchanged.
  if (have_line && section == Section::Body)
    have_line =
        message.SkipLinesUntil([&layout](std::string_view l) { return layout.IsTrailerStart(l); },
                               line, layout.TrailerStartBytes());
  if (have_line) {
    rewrite.WriteLine(line);
    rewrite.CopyRest(message);
  }

  const bool output_is_message = SameFile(pgp_output_file, message_file);
  if (auto failed = FinishRewrite({&message, &output}, rewrite)) return *failed;
  if (!output_is_message) ::unlink(pgp_output_file.c_str());
  return result;
}

}  // namespace wx

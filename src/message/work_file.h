// Filling the WorkFile, the one text PGP gets to see: the body of an outgoing message,
// or the armored block of an incoming one. The MessageFile is only read here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "message/message_layout.h"
#include "support/scratch_file.h"
#include "support/text_file.h"

namespace wx {

// Where ExtractBody found the body of a message: the message as it was then, where the
// body's first line starts and where the line that starts the trailer does (the end of
// the text when there is none). The rewrite that puts PGP's output in the body's place
// steps over the old body at once while the message is still that file, instead of
// reading it through again.
struct BodySpan {
  FileStamp Message;
  bool TaglineInSignature = false;  // the layout it was found with
  uint64_t FirstLine = 0;
  uint64_t Trailer = 0;
};

// Copies the body of message_file into work_file (created anew), every line whole, each
// ending with CR LF whatever line end the message uses. A message without any body gives one empty
// line. A message that cannot be read or a WorkFile that cannot be written is fatal (RunTimeError).
// The WorkFile made is work_file's to remove, when the operation ends or the run is ended
// by a signal; a WorkFile that failed to be written goes with it.
BodySpan ExtractBody(const std::string& messageFile, ScratchFile& workFile,
                     const MessageLayout& layout);
// The same into a file that is the caller's to remove.
inline BodySpan ExtractBody(const std::string& messageFile, const std::string& workFile,
                            const MessageLayout& layout) {
  ScratchFile work(workFile);
  const BodySpan span = ExtractBody(messageFile, work, layout);
  work.Keep();
  return span;
}

// Copies the first "-----BEGIN PGP SIGNED MESSAGE-----" or "-----BEGIN PGP MESSAGE-----"
// line (whole lines only) up to the first end line into work_file. Returns NotFound:
// 1 when there is no such block (or the begin line is the last line), else 0. With
// uncollar, the message is read as Uncollar would rewrite it: a collared message is
// checked without ever being rewritten.
int16_t ExtractArmor(const std::string& messageFile, ScratchFile& workFile,
                     bool uncollar = false);
inline int16_t ExtractArmor(const std::string& messageFile, const std::string& workFile,
                            bool uncollar = false) {
  ScratchFile work(workFile);
  const int16_t notFound = ExtractArmor(messageFile, work, uncollar);
  work.Keep();
  return notFound;
}

// Armor marker lines, compared as whole lines.
inline constexpr char BeginSigned[] = "-----BEGIN PGP SIGNED MESSAGE-----";
inline constexpr char BeginMessage[] = "-----BEGIN PGP MESSAGE-----";
inline constexpr char BeginSignature[] = "-----BEGIN PGP SIGNATURE-----";
inline constexpr char EndSignature[] = "-----END PGP SIGNATURE-----";
inline constexpr char EndMessage[] = "-----END PGP MESSAGE-----";

inline bool IsArmorBegin(std::string_view line) {
  return line == BeginSigned || line == BeginMessage;
}
inline bool IsArmorEnd(std::string_view line) {
  return line == EndSignature || line == EndMessage;
}

}  // namespace wx

#include "message/work_file.h"

#include <cerrno>

#include "message/collar.h"
#include "support/run_time_error.h"
#include "support/strings.h"
#include "support/text_file.h"

namespace wx {

namespace {

struct WorkFiles {
  TextReader in;
  TextWriter out;
  const std::string& work_file;

  WorkFiles(const std::string& message_file, ScratchFile& work) : work_file(work.Path()) {
    if (!in.Open(message_file)) RaiseFileError(in.Error(), "cannot open " + message_file);
    // Creating the WorkFile over the message itself would lose the message.
    if (SameFile(message_file, work_file)) RaiseFileError(EEXIST, "cannot create " + work_file);
    if (!out.Create(work_file)) RaiseFileError(out.Error(), "cannot create " + work_file);
    work.Made(out.Descriptor());
  }

  void Finish(const std::string& message_file) {
    if (in.Failed()) RaiseFileError(in.Error(), "cannot read " + message_file);
    if (!out.Close()) RaiseFileError(out.Error(), "cannot write " + work_file);
  }
};

}  // namespace

BodySpan ExtractBody(const std::string& message_file, ScratchFile& work_file,
                     const MessageLayout& layout) {
  WorkFiles f(message_file, work_file);
  const FileStamp before = f.in.Stamp();
  BodySpan span;
  span.tagline_in_signature = layout.TaglineInSignature();
  MessageLayout::Scanner scan = layout.Scan();
  std::string_view line;
  bool past_header = false;
  bool trailer = false;
  while (f.in.ReadLine(line)) {
    const Section s = scan.Classify(line);
    if (s == Section::Header) continue;
    past_header = true;
    span.first_line = f.in.LineOffset();
    if (s == Section::Trailer) {
      trailer = true;
      break;
    }
    // The first body line; the body runs up to the first line that starts the trailer.
    f.out.WriteLine(line);
    trailer = f.in.CopyLinesUntil(
        f.out, [&layout](std::string_view l) { return layout.IsTrailerStart(l); }, line,
        layout.TrailerStartBytes());
    break;
  }
  // Reading on past the end of a message that is all header gives one empty line.
  if (!past_header) f.out.WriteLine("");
  span.message = f.in.Stamp();
  // A message that changed while it was read has no place to remember.
  if (!(span.message == before) || f.in.Failed()) span.message.valid = false;
  span.trailer = past_header && trailer ? f.in.LineOffset() : span.message.size;
  if (!past_header) span.first_line = span.message.size;
  f.Finish(message_file);
  return span;
}

int16_t ExtractArmor(const std::string& message_file, ScratchFile& work_file, bool uncollar) {
  WorkFiles f(message_file, work_file);
  // The block from the first begin line on, once a line follows it, up to an end line.
  enum class State { Searching, SawBegin, Copying, Done } state = State::Searching;
  std::string begin;
  auto take = [&](std::string_view line) {
    switch (state) {
      case State::Searching:
        if (IsArmorBegin(line)) {
          begin.assign(line);
          state = State::SawBegin;
        }
        return;
      case State::SawBegin:
        f.out.WriteLine(begin);
        state = State::Copying;
        [[fallthrough]];
      case State::Copying:
        f.out.WriteLine(line);
        if (IsArmorEnd(line)) state = State::Done;
        return;
      case State::Done:
        return;
    }
  };
  std::string_view line;
  if (uncollar) {
    Uncollaring lines(take);
    while (state != State::Done && f.in.ReadLine(line)) lines.Take(line);
    lines.Finish();
  } else {
    while (state != State::Done && f.in.ReadLine(line)) take(line);
  }
  f.Finish(message_file);
  return state == State::Copying || state == State::Done ? 0 : 1;
}

}  // namespace wx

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

  WorkFiles(const std::string& messageFile, ScratchFile& work) : work_file(work.Path()) {
    if (!in.Open(messageFile)) RaiseFileError(in.Error(), "cannot open " + messageFile);
    // Creating the WorkFile over the message itself would lose the message.
    if (SameFile(messageFile, work_file)) RaiseFileError(EEXIST, "cannot create " + work_file);
    if (!out.Create(work_file)) RaiseFileError(out.Error(), "cannot create " + work_file);
    work.Made(out.Descriptor());
  }

  void Finish(const std::string& messageFile) {
    if (in.Failed()) RaiseFileError(in.Error(), "cannot read " + messageFile);
    if (!out.Close()) RaiseFileError(out.Error(), "cannot write " + work_file);
  }
};

}  // namespace

BodySpan ExtractBody(const std::string& messageFile, ScratchFile& workFile,
                     const MessageLayout& layout) {
  WorkFiles f(messageFile, workFile);
  const FileStamp before = f.in.Stamp();
  BodySpan span;
  span.tagline_in_signature = layout.TaglineInSignature();
  MessageLayout::Scanner scan = layout.Scan();
  std::string_view line;
  bool pastHeader = false;
  bool trailer = false;
  while (f.in.ReadLine(line)) {
    const Section s = scan.Classify(line);
    if (s == Section::Header) continue;
    pastHeader = true;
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
  if (!pastHeader) f.out.WriteLine("");
  span.message = f.in.Stamp();
  // A message that changed while it was read has no place to remember.
  if (!(span.message == before) || f.in.Failed()) span.message.valid = false;
  span.trailer = pastHeader && trailer ? f.in.LineOffset() : span.message.size;
  if (!pastHeader) span.first_line = span.message.size;
  f.Finish(messageFile);
  return span;
}

int16_t ExtractArmor(const std::string& messageFile, ScratchFile& workFile, bool uncollar) {
  WorkFiles f(messageFile, workFile);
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
  f.Finish(messageFile);
  return state == State::Copying || state == State::Done ? 0 : 1;
}

}  // namespace wx

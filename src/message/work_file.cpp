#include "message/work_file.h"

#include <cerrno>
#include <optional>

#include "message/collar.h"
#include "platform/partial_files.h"
#include "support/run_time_error.h"
#include "support/strings.h"
#include "support/text_file.h"

namespace wx {

namespace {

struct WorkFiles {
  TextReader In;
  TextWriter Out;
  const std::string& WorkFile;

  WorkFiles(const std::string& messageFile, ScratchFile& work) : WorkFile(work.Path()) {
    if (!In.Open(messageFile)) RaiseFileError(In.Error(), "cannot open " + messageFile);
    // Creating the WorkFile over the message itself would lose the message.
    if (SameFile(messageFile, WorkFile)) RaiseFileError(EEXIST, "cannot create " + WorkFile);
    // A signal that ends the run finds it remembered from the moment it is there.
    std::optional<partial_files::HoldEndSignals> hold(std::in_place);
    if (!Out.Create(WorkFile)) RaiseFileError(Out.Error(), "cannot create " + WorkFile);
    work.Made(Out.Descriptor());
  }

  void Finish(const std::string& messageFile) {
    if (In.Failed()) RaiseFileError(In.Error(), "cannot read " + messageFile);
    if (!Out.Close()) RaiseFileError(Out.Error(), "cannot write " + WorkFile);
  }
};

}  // namespace

BodySpan ExtractBody(const std::string& messageFile, ScratchFile& workFile,
                     const MessageLayout& layout) {
  WorkFiles f(messageFile, workFile);
  const FileStamp before = f.In.Stamp();
  BodySpan span;
  span.TaglineInSignature = layout.TaglineInSignature();
  MessageLayout::Scanner scan = layout.Scan();
  std::string_view line;
  bool pastHeader = false;
  bool trailer = false;
  while (f.In.ReadLine(line)) {
    const Section s = scan.Classify(line);
    if (s == Section::Header) continue;
    pastHeader = true;
    span.FirstLine = f.In.LineOffset();
    if (s == Section::Trailer) {
      trailer = true;
      break;
    }
    // The first body line; the body runs up to the first line that starts the trailer.
    f.Out.WriteLine(line);
    trailer = f.In.CopyLinesUntil(
        f.Out, [&layout](std::string_view l) { return layout.IsTrailerStart(l); }, line,
        layout.TrailerStartBytes());
    break;
  }
  // Reading on past the end of a message that is all header gives one empty line.
  if (!pastHeader) f.Out.WriteLine("");
  span.Message = f.In.Stamp();
  // A message that changed while it was read has no place to remember.
  if (!(span.Message == before) || f.In.Failed()) span.Message.Valid = false;
  span.Trailer = pastHeader && trailer ? f.In.LineOffset() : span.Message.Size;
  if (!pastHeader) span.FirstLine = span.Message.Size;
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
        f.Out.WriteLine(begin);
        state = State::Copying;
        [[fallthrough]];
      case State::Copying:
        f.Out.WriteLine(line);
        if (IsArmorEnd(line)) state = State::Done;
        return;
      case State::Done:
        return;
    }
  };
  std::string_view line;
  if (uncollar) {
    Uncollaring lines(take);
    while (state != State::Done && f.In.ReadLine(line)) lines.Take(line);
    lines.Finish();
  } else {
    while (state != State::Done && state != State::Copying && f.In.ReadLine(line)) take(line);
    // The rest of the block goes in runs of lines where they lie: only a line that
    // starts with '-' can end it.
    if (state == State::Copying &&
        f.In.CopyLinesUntil(
            f.Out, [](std::string_view l) { return IsArmorEnd(l); }, line, "-")) {
      f.Out.WriteLine(line);
      state = State::Done;
    }
  }
  f.Finish(messageFile);
  return state == State::Copying || state == State::Done ? 0 : 1;
}

}  // namespace wx

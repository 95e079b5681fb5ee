#include "message/work_file.h"

#include <cerrno>

#include "support/run_time_error.h"
#include "support/strings.h"
#include "support/text_file.h"

namespace wx {

namespace {

struct WorkFiles {
  TextReader in;
  TextWriter out;
  const std::string& work_file;

  WorkFiles(const std::string& message_file, const std::string& work) : work_file(work) {
    if (!in.Open(message_file)) RaiseFileError(in.Error(), "cannot open " + message_file);
    // Creating the WorkFile over the message itself would lose the message.
    if (SameFile(message_file, work_file)) RaiseFileError(EEXIST, "cannot create " + work_file);
    if (!out.Create(work_file)) RaiseFileError(out.Error(), "cannot create " + work_file);
  }

  void Finish(const std::string& message_file) {
    if (in.Failed()) RaiseFileError(in.Error(), "cannot read " + message_file);
    if (!out.Close()) RaiseFileError(out.Error(), "cannot write " + work_file);
  }
};

}  // namespace

void ExtractBody(const std::string& message_file, const std::string& work_file,
                 const MessageLayout& layout) {
  WorkFiles f(message_file, work_file);
  MessageLayout::Scanner scan = layout.Scan();
  std::string_view line;
  bool past_header = false;
  while (f.in.ReadLine(line)) {
    const Section s = scan.Classify(line);
    if (s == Section::Header) continue;
    past_header = true;
    if (s == Section::Trailer) break;
    f.out.WriteLine(line);
  }
  // Reading on past the end of a message that is all header gives one empty line.
  if (!past_header) f.out.WriteLine("");
  f.Finish(message_file);
}

int16_t ExtractArmor(const std::string& message_file, const std::string& work_file) {
  WorkFiles f(message_file, work_file);
  std::string line;
  bool found = false;
  while (f.in.ReadLine(line)) {
    if (IsArmorBegin(line)) {
      found = true;
      break;
    }
  }
  std::string next;
  if (found && f.in.ReadLine(next)) {
    f.out.WriteLine(line);
    line = std::move(next);
    for (;;) {
      f.out.WriteLine(line);
      if (IsArmorEnd(line) || !f.in.ReadLine(line)) break;
    }
  } else {
    found = false;
  }
  f.Finish(message_file);
  return found ? 0 : 1;
}

}  // namespace wx

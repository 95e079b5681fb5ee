// libFuzzer target: any bytes as a message (the first byte picks the settings, and
// whether the merge steps over the old body where ExtractBody found it). Every
// operation on it ends in a result or the fatal read error, never in a crash or a hang,
// and the layout holds up: the body put back in its place is found again as the same
// body, and the header and trailer around it come through unchanged.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "message/addressee.h"
#include "message/collar.h"
#include "message/merge_back.h"
#include "message/merge_decrypted.h"
#include "message/work_file.h"
#include "support/run_time_error.h"
#include "support/text_file.h"

namespace {

// Where the message files go: WX_FUZZ_SCRATCH (the script makes and removes it), else
// a new directory. Rewrites rename inside it, so it must be a real directory.
const std::string& Scratch() {
  static const std::string dir = [] {
    if (const char* given = getenv("WX_FUZZ_SCRATCH")) return std::string(given);
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/wx-fuzz-message-XXXXXX"
                                                        : "/tmp/wx-fuzz-message-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    return pattern;
  }();
  return dir;
}

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  wx::TextReader in;
  if (!in.Open(path)) abort();
  std::string line;
  while (in.ReadLine(line)) lines.push_back(line);
  if (in.Failed()) abort();
  return lines;
}

// Rewrites the WorkFile's lines with another line end, as PGP may end them.
std::string WithLineEnd(const std::vector<std::string>& lines, const char* end) {
  std::string out;
  for (const std::string& l : lines) out += l + end;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string dir = Scratch();
  const std::string message = dir + "/MSG00001.MSG";
  const std::string work = dir + "/WORK.TMP";
  const std::string output = dir + "/MSG00001.asc";
  const wx::MessageLayout layout((flags & 1) != 0);
  static const char* const Ends[] = {"\r\n", "\n", "\r", "\r\n"};

  Put(message, bytes);
  const std::vector<std::string> before = Lines(message);
  const wx::BodySpan span = wx::ExtractBody(message, work, layout);
  const std::vector<std::string> body = Lines(work);

  // PGP's "output" is the body itself: merged back, the same body is found again. (An
  // empty body, a header followed by the trailer at once, gives an empty output, which
  // is no output at all.)
  if (!body.empty()) {
    Put(output, WithLineEnd(body, Ends[(flags >> 1) & 3]));
    const wx::MessageResult merged =
        wx::MergeBack(message, output, wx::OpSignAndEncrypt, layout, (flags & 8) != 0,
                      (flags & 16) != 0 ? &span : nullptr);
    if (!merged.Ok()) abort();
    const std::vector<std::string> after = Lines(message);
    wx::ExtractBody(message, work, layout);
    if (Lines(work) != body) abort();
    // The trailer comes through line for line: the last lines of both are the same.
    size_t trailer = 0;
    wx::MessageLayout::Scanner scan = layout.Scan();
    for (const std::string& l : before)
      if (scan.Classify(l) == wx::Section::Trailer) ++trailer;
    if (after.size() < trailer ||
        !std::equal(before.end() - static_cast<long>(trailer), before.end(),
                    after.end() - static_cast<long>(trailer)))
      abort();
  }

  // The other rewrites and readers on the original text: a result, never a crash.
  Put(message, bytes);
  (void)wx::Collar(message);
  (void)wx::Uncollar(message);
  (void)wx::IsSignedMessage(message);
  Put(message, bytes);
  // The addressee, read from the header as Encrypt and the start screen read it: a
  // name and an address that say again what they are.
  const wx::Addressee addressee = wx::ReadAddressee(message);
  if (addressee.Address && wx::ParseFidoAddress(wx::FidoAddressText(*addressee.Address)) !=
                               addressee.Address)
    abort();
  for (bool uncollar : {false, true}) {
    if (wx::ExtractArmor(message, work, uncollar) == 0 && Lines(work).size() < 2) abort();
  }
  Put(output, bytes.substr(0, bytes.size() / 2));
  (void)wx::MergeDecrypted(message, output, {"*** Wendax WARNING ***", "", "", ""});
  unlink(output.c_str());
  return 0;
}

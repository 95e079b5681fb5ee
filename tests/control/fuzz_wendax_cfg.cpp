// libFuzzer target: any bytes as WENDAX.CFG (and as PGP's CONFIG.TXT). Reading them must
// never crash, overflow or hang, and what comes out keeps the reader's limits: keys and
// sections of at most 20 characters, values of at most 40 without leading blanks,
// PGPOPTIONS ready to stand between two arguments.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "control/load_settings.h"
#include "control/pair_file.h"
#include "support/pgp_environment.h"

namespace {

// WX_FUZZ_SCRATCH (the script makes and removes it), else a new directory, in memory
// where there is a tmpfs: the file is written on every run.
std::string ScratchDirectory() {
  static std::string dir = [] {
    if (const char* given = getenv("WX_FUZZ_SCRATCH")) return std::string(given);
    std::string pattern =
        access("/dev/shm", W_OK) == 0 ? "/dev/shm/wx-fuzz-cfg-XXXXXX" : "/tmp/wx-fuzz-cfg-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    return pattern;
  }();
  return dir;
}

void Check(bool ok) {
  if (!ok) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = ScratchDirectory();
  const std::string path = dir + "/WENDAX.CFG";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size) || close(fd) != 0) abort();

  wx::PairFile file(dir);
  Check(file.OpenPairFile("WENDAX.CFG"));
  wx::KeyValuePair pair;
  while (file.NextPair(pair)) {
    Check(pair.Key.size() <= 20 && pair.Section.size() <= 20 && pair.Value.size() <= 40);
    // Blanks are trimmed before the cut, so only the front is sure to be no blank.
    Check(pair.Value.empty() || pair.Value.front() != ' ');
  }
  file.ClosePairFile();

  wx::Settings settings;
  wx::ColorSet colors;
  bool refused = false;
  wx::LoadSettings(settings, colors, dir, [&](const std::string&) { refused = true; });
  Check(!refused);
  Check(settings.PgpOptions.size() >= 1 && settings.PgpOptions.front() == ' ' &&
        settings.PgpOptions.back() == ' ');
  Check(settings.Editor.size() <= 40 && settings.ViewCommand.size() <= 40 &&
        settings.PgpVersion.size() <= 40);

  const wx::PgpConfig config = wx::ReadPgpConfig(path);
  Check(config.Opened && config.MyName.size() <= 255 && config.Pubring.size() <= 255);
  return 0;
}

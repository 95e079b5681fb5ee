// libFuzzer target: any bytes as a keyring or keybox. Reading it, computing every
// fingerprint, reading each key's certificate back and extracting the first key may end
// in the fatal read error, never in a crash, an overflow or a hang; nor may the walk over
// the same bytes in memory, and the keybox test (one function for both programs) must
// say what the first blob says.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "keyring/fingerprint.h"
#include "keyring/key_certificate.h"
#include "keyring/key_extract.h"
#include "keyring/key_format.h"
#include "keyring/keyring_reader.h"
#include "openpgp/keybox.h"
#include "openpgp/packet_walk.h"
#include "support/run_time_error.h"

namespace {

// Where the extracts go: WX_FUZZ_SCRATCH (the script makes and removes it), else a new
// directory.
std::string ScratchDirectory() {
  static std::string dir = [] {
    if (const char* given = getenv("WX_FUZZ_SCRATCH")) return std::string(given);
    // In memory where there is a tmpfs: the extracts are written on every run.
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/wx-fuzz-keyring-XXXXXX"
                                                        : "/tmp/wx-fuzz-keyring-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    return pattern;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int fd = memfd_create("keyring", 0);
  if (fd < 0) abort();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) abort();
  const std::string ring = "/proc/self/fd/" + std::to_string(fd);

  const wx::PacketWalk walk = wx::WalkPackets({reinterpret_cast<const char*>(data), size});
  for (const wx::Packet& p : walk.Packets)
    if (p.Body.data() < reinterpret_cast<const char*>(data) ||
        p.Body.data() + p.Body.size() > reinterpret_cast<const char*>(data) + size)
      abort();
  const bool keybox =
      size >= 12 && data[4] == 1 && std::memcmp(data + 8, "KBXf", 4) == 0 &&
      (uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3]) >= 12;
  if (wx::IsKeyboxFile(ring) != keybox) abort();

  static wx::KeyList list;  // emptied at the end of every run
  wx::KeyNumber count = 0;
  try {
    // Every third input also as a GnuPG 2 home's secret keyring, through the keygrips.
    count = wx::ReadKeyring(ring, list, size % 2 ? "2.3" : "2.6.2",
                            size % 3 ? wx::KeySelection::All : wx::KeySelection::SecretInHome);
  } catch (const wx::RunTimeError&) {
    count = list.Count();
  }
  for (wx::KeyNumber i = 1; i <= count; ++i) {
    try {
      wx::ComputeFingerprint(ring, list[i]);
    } catch (const wx::RunTimeError&) {
    }
    try {
      (void)wx::ReadCertificate(ring, list[i], 1700000000);  // what the details window reads
    } catch (const wx::RunTimeError&) {
    }
    (void)wx::FormatKeyDate(list[i].Created);
    (void)wx::TrustWord(list[i].Trust);
  }
  if (count > 0) {
    wx::KeyTags tags;
    wx::ExtractSetup setup{ScratchDirectory(), "2.6.2", ScratchDirectory()};
    try {
      wx::ExtractTaggedKeys(list, tags, ring, count, 1, setup);
    } catch (const wx::RunTimeError&) {
    }
  }
  wx::ClearKeyList(list, count);
  return 0;
}

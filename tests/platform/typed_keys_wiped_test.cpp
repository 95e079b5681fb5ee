// Keys typed for a child program (a pass phrase at PGP's prompt) leave no copy in our
// memory once they have been passed on: the whole of the process's memory is searched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/child_launcher.h"
#include "platform/input_decoder.h"

namespace wx {
namespace {

// The secret is never held as it is typed, so that the search cannot find the test's own
// copy: it is made byte by byte, and looked for in a masked form. Any Window bytes of it in
// a row count as found: a buffer that was cut or reused keeps pieces.
class MaskedSecret {
 public:
  static constexpr size_t Length = 24;
  static constexpr size_t Window = 8;
  static constexpr unsigned char Mask = 0xA5;

  // The i-th byte: capital letters and digits in an order no text here has.
  static char At(size_t i) {
    return static_cast<char>(i % 3 == 2 ? '0' + (i * 7) % 10 : 'A' + (i * 11 + 5) % 26);
  }

  MaskedSecret() {
    for (size_t i = 0; i < Length; ++i) masked_[i] = static_cast<unsigned char>(At(i)) ^ Mask;
  }

  // Whether memory holds a piece of the secret at offset at.
  bool FoundAt(const unsigned char* memory, size_t size, size_t at) const {
    if (size - at < Window) return false;
    for (size_t j = 0; j + Window <= Length; ++j) {
      size_t i = 0;
      while (i < Window && (memory[at + i] ^ Mask) == masked_[j + i]) ++i;
      if (i == Window) return true;
    }
    return false;
  }

 private:
  unsigned char masked_[Length];
};

// Reads every readable mapping of this process through /proc/self/mem into a mapping of
// its own (left out of the search) and looks for the secret.
bool MemoryHolds(const MaskedSecret& secret) {
  constexpr size_t ChunkBytes = 1 << 20;
  void* scratch =
      mmap(nullptr, ChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (scratch == MAP_FAILED) ADD_FAILURE() << "no memory for the search";
  auto* buffer = static_cast<unsigned char*>(scratch);
  const auto scratchStart = reinterpret_cast<uintptr_t>(scratch);
  std::ifstream maps("/proc/self/maps");
  std::vector<std::pair<uintptr_t, uintptr_t>> regions;
  for (std::string line; std::getline(maps, line);) {
    std::istringstream in(line);
    std::string range, perms;
    in >> range >> perms;
    if (perms.empty() || perms[0] != 'r' || line.find("[vvar]") != std::string::npos ||
        line.find("[vsyscall]") != std::string::npos) {
      continue;
    }
    const size_t dash = range.find('-');
    regions.emplace_back(std::stoull(range.substr(0, dash), nullptr, 16),
                         std::stoull(range.substr(dash + 1), nullptr, 16));
  }
  const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  bool found = false;
  for (const auto& [start, end] : regions) {
    // A sanitizer's shadow memory is terabytes reserved, and none of it is our buffers.
    if (start == scratchStart || end - start > (uintptr_t{1} << 30)) continue;
    // Chunks overlap by the secret's length, so that none is missed at a boundary.
    for (uintptr_t at = start; at < end && !found; at += ChunkBytes - MaskedSecret::Length) {
      const size_t want = std::min<uintptr_t>(ChunkBytes, end - at);
      const ssize_t got = pread(mem, buffer, want, static_cast<off_t>(at));
      if (got <= 0) break;
      for (size_t i = 0; i < static_cast<size_t>(got) && !found; ++i) {
        found = secret.FoundAt(buffer, static_cast<size_t>(got), i);
      }
      if (want < ChunkBytes) break;
    }
  }
  if (mem >= 0) close(mem);
  explicit_bzero(buffer, ChunkBytes);
  munmap(scratch, ChunkBytes);
  return found;
}

TEST(TypedKeysWiped, DecodedKeysLeaveNoCopyInTheDecoder) {
  const MaskedSecret secret;
  InputDecoder decoder;
  {
    // One key a read, as typed keys come; a block copy would leave pieces in vector
    // registers, which the dynamic linker's first call of a function may spill to the stack.
    char bytes[MaskedSecret::Length];
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = MaskedSecret::At(i);
    for (size_t i = 0; i < sizeof bytes; ++i) decoder.Push(bytes + i, 1);
    ASSERT_TRUE(MemoryHolds(secret));  // the search does find it where it is
    explicit_bzero(bytes, sizeof bytes);
  }
  InputEvent e;
  size_t decoded = 0;
  while (decoder.Next(e) == InputDecoder::Result::Event) {
    EXPECT_EQ(e.Unicode, static_cast<char32_t>(MaskedSecret::At(decoded)));
    ++decoded;
  }
  EXPECT_EQ(decoded, MaskedSecret::Length);
  EXPECT_FALSE(MemoryHolds(secret));
}

// Types the secret and Enter once the child's prompt is on the screen.
class TypistAtPrompt : public Terminal {
 public:
  void Present(const ScreenBuffer& screen) override {
    if (typed_ || !Shows(screen, "Pass phrase: ")) return;
    typed_ = true;
    for (size_t i = 0; i < MaskedSecret::Length; ++i) {
      const auto c = static_cast<unsigned char>(MaskedSecret::At(i));
      InputEvent e = InputEvent::Key(key::Char(c));
      e.Unicode = c;
      keys_.push_back(e);
    }
    keys_.push_back(InputEvent::Key(key::Enter));
  }
  bool ReadEvent(InputEvent& event, int) override {
    if (keys_.empty()) return false;
    event = keys_.front();
    keys_.pop_front();
    return true;
  }
  void DiscardInput() override { keys_.clear(); }
  bool MousePresent() const override { return false; }
  bool Typed() const { return typed_ && keys_.empty(); }

  static bool Shows(const ScreenBuffer& s, const std::string& text) {
    for (int row = 1; row <= ScreenRows; ++row) {
      std::string t;
      for (int col = 1; col <= ScreenCols; ++col) t += static_cast<char>(Cp437Shown(s.At(col, row).Ch));
      if (t.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  bool typed_ = false;
  std::deque<InputEvent> keys_;
};

TEST(TypedKeysWiped, KeysSentToAChildLeaveNoCopyInTheLauncher) {
  const MaskedSecret secret;
  TypistAtPrompt typist;
  ScreenBuffer screen;
  // Echo goes off before the prompt, as a pass phrase prompt does it: the child's output
  // never carries the secret back.
  const ChildResult r = RunChild("/bin/sh",
                                 {"-c",
                                  "stty -echo; printf 'Pass phrase: '; read -r x; stty echo; echo; "
                                  "echo \"got ${#x}\""},
                                 screen, typist);
  EXPECT_EQ(r.Status, 0);
  EXPECT_TRUE(typist.Typed());
  EXPECT_TRUE(TypistAtPrompt::Shows(screen, "got " + std::to_string(MaskedSecret::Length)));
  EXPECT_FALSE(MemoryHolds(secret));
}

}  // namespace
}  // namespace wx

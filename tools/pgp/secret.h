// Pass phrases in memory of their own: a page locked against swapping (mlock), left out of
// core dumps and of forked children, wiped (explicit_bzero) and given back as soon as it is
// released. While any pass phrase is held the process is not dumpable (no core file, no
// ptrace attach, its /proc files closed to the user's other processes) and its core file
// size limit is 0; both are put back when the last one is released.
#pragma once

#include <cstddef>
#include <string_view>

namespace wx::pgp {

class Secret {
 public:
  // PGP reads a pass phrase of up to this many bytes.
  static constexpr size_t MaxLength = 1024;

  Secret() = default;
  ~Secret() { Wipe(); }
  Secret(Secret&& other) noexcept;
  Secret& operator=(Secret&& other) noexcept;
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;

  // Takes the locked page now, before any secret byte arrives.
  void Reserve();
  void Assign(std::string_view text);
  // False when the pass phrase is at its longest; the byte is dropped.
  bool Append(char ch);
  // Wipes the bytes and gives the page back.
  void Wipe();

  std::string_view View() const { return {page_ ? page_ : "", length_}; }
  size_t Size() const { return length_; }
  bool Empty() const { return length_ == 0; }
  bool operator==(const Secret& other) const { return View() == other.View(); }

 private:
  char* page_ = nullptr;
  size_t length_ = 0;
};

// Whether the process holds a pass phrase now (and so is not dumpable).
bool HoldsSecret();

// Wipes a string that held something secret before it is freed.
void WipeBytes(void* data, size_t size);

}  // namespace wx::pgp

// Fatal run-time conditions. A failed file operation, a range check or an allocation
// failure becomes a RunTimeError carrying a number of the error table; it unwinds to
// main, whose exit handler shows the box and writes ERR.LOG.
#pragma once

#include <cstdint>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif
#include <stdexcept>
#include <string>

namespace wx {

// The place in the source that raised an error. clang 14 with libstdc++ 12 has no
// std::source_location; its builtins give the same two facts.
#if defined(__cpp_lib_source_location)
using SourcePlace = std::source_location;
#else
struct SourcePlace {
  // NOLINTBEGIN(readability-identifier-naming): the names of std::source_location
  static constexpr SourcePlace current(const char* file = __builtin_FILE(),
                                       unsigned line = __builtin_LINE()) noexcept {
    return SourcePlace{file, line};
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr unsigned line() const noexcept { return line_; }
  const char* file_;
  unsigned line_;
  // NOLINTEND(readability-identifier-naming)
};
#endif

namespace error {
constexpr int GeneralFailure = 31;
constexpr int DiskRead = 100;   // a read past the end of a file
constexpr int DiskWrite = 101;  // a full disk
constexpr int RangeCheck = 201;
constexpr int HeapOverflow = 203;
}  // namespace error

class RunTimeError : public std::runtime_error {
 public:
  RunTimeError(int number, uint32_t place, const std::string& what)
      : std::runtime_error(what), number_(number), place_(place) {}
  int Number() const { return number_; }
  uint16_t Segment() const { return static_cast<uint16_t>(place_ >> 16); }
  uint16_t Offset() const { return static_cast<uint16_t>(place_); }

 private:
  int number_;
  uint32_t place_;
};

// Raises a RunTimeError whose address is derived from the place that raised it.
[[noreturn]] void RaiseRunTimeError(int number, const std::string& what = "",
                                    SourcePlace where = SourcePlace::current());
// The same for a failed system call: errno mapped to the DOS error number.
[[noreturn]] void RaiseFileError(int err, const std::string& what,
                                 SourcePlace where = SourcePlace::current());

// The exception that is being handled (inside a catch block), whatever its type, as the
// fatal run-time error it ends the run with: a RunTimeError as it is; std::bad_alloc the
// heap overflow (203); std::out_of_range and std::length_error a failed range check (201);
// a std::system_error of the system's errno its DOS number; anything else the general
// failure (31). The report's operation line names the exception's type and its text, so
// that the cause is never mistaken for another.
RunTimeError CurrentExceptionAsRunTimeError();

// errno to the DOS error numbers of the error table (ENOENT 2, ENOTDIR 3, EACCES 5, ...);
// an errno without a fitting DOS text gives 31, "General failure" (the report's operation
// line carries the system's own text).
int DosErrorFromErrno(int err);

}  // namespace wx

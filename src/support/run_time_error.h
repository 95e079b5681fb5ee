// Fatal run-time conditions. A failed file operation, a range check or an allocation
// failure becomes a RunTimeError carrying a number of the error table; it unwinds to
// main, whose exit handler shows the box and writes ERR.LOG.
#pragma once

#include <cstdint>
#include <source_location>
#include <stdexcept>
#include <string>

namespace wx {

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
                                    std::source_location where = std::source_location::current());
// The same for a failed system call: errno mapped to the DOS error number.
[[noreturn]] void RaiseFileError(int err, const std::string& what,
                                 std::source_location where = std::source_location::current());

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

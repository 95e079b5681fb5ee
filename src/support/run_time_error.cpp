#include "support/run_time_error.h"

#include <cerrno>
#include <cstring>

namespace wx {

namespace {
uint32_t PlaceOf(const std::source_location& where) {
  // FNV-1a of file and line: stable for a build, different for each raising place.
  uint32_t h = 2166136261u;
  for (const char* p = where.file_name(); *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  return (h ^ where.line()) * 16777619u;
}
}  // namespace

void RaiseRunTimeError(int number, const std::string& what, std::source_location where) {
  throw RunTimeError(number, PlaceOf(where), what.empty() ? "run-time error" : what);
}

void RaiseFileError(int err, const std::string& what, std::source_location where) {
  throw RunTimeError(DosErrorFromErrno(err), PlaceOf(where), what + ": " + std::strerror(err));
}

int DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EROFS: case EISDIR: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case E2BIG: return 10;
    case ENOEXEC: return 11;
    case EINVAL: return 13;
    case EXDEV: return 17;
    case EEXIST: return 80;
    case ENOSPC: case EFBIG: return 101;
    case EIO: return 100;
    default: return err;
  }
}

}  // namespace wx

#include "support/run_time_error.h"

#include <cxxabi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <system_error>
#include <typeinfo>

namespace wx {

namespace {
uint32_t PlaceOf(const SourcePlace& where) {
  // FNV-1a of file and line: stable for a build, different for each raising place.
  uint32_t h = 2166136261u;
  for (const char* p = where.file_name(); *p; ++p)
    h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  return (h ^ where.line()) * 16777619u;
}

// A foreign exception has no raising place of ours: its type stands for it, stable for a
// build and different for each type.
uint32_t PlaceOf(const std::type_info& type) {
  uint32_t h = 2166136261u;
  for (const char* p = type.name(); *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  return h;
}

std::string TypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

RunTimeError Foreign(int number, const std::exception& e, const std::type_info& type) {
  return RunTimeError(number, PlaceOf(type),
                      "Unexpected " + TypeName(type) + ": " + std::string(e.what()));
}

}  // namespace

RunTimeError CurrentExceptionAsRunTimeError() {
  try {
    throw;
  } catch (const RunTimeError& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return RunTimeError(error::HeapOverflow, 0xFFFF0000u, "out of memory");
  } catch (const std::out_of_range& e) {
    return Foreign(error::RangeCheck, e, typeid(e));
  } catch (const std::length_error& e) {
    return Foreign(error::RangeCheck, e, typeid(e));
  } catch (const std::system_error& e) {
    const std::error_category& category = e.code().category();
    const bool errnoCode = category == std::generic_category() || category == std::system_category();
    return Foreign(errnoCode ? DosErrorFromErrno(e.code().value()) : error::GeneralFailure, e,
                   typeid(e));
  } catch (const std::exception& e) {
    return Foreign(error::GeneralFailure, e, typeid(e));
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    const std::string name = type ? TypeName(*type) : std::string("exception");
    return RunTimeError(error::GeneralFailure, type ? PlaceOf(*type) : 0u,
                        "Unexpected exception of type " + name);
  }
}

void RaiseRunTimeError(int number, const std::string& what, SourcePlace where) {
  throw RunTimeError(number, PlaceOf(where), what.empty() ? "run-time error" : what);
}

void RaiseFileError(int err, const std::string& what, SourcePlace where) {
  throw RunTimeError(DosErrorFromErrno(err), PlaceOf(where), what + ": " + std::strerror(err));
}

int DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
      return 5;
    case EBADF:
      return 6;
    case ENOMEM:
      return 8;
    case E2BIG:
      return 10;
    case ENOEXEC:
      return 11;
    case EINVAL:
      return 13;
    case EXDEV:
      return 17;
    case EEXIST:
      return 80;
    case ENOSPC:
    case EFBIG:
      return 101;
    case EIO:
      return 100;
    // What has a DOS counterpart whose text fits.
    case EISDIR:
      return 5;  // a directory where a file belongs
    case ENAMETOOLONG:
    case ELOOP:
      return 3;  // the path cannot be followed
    case ENXIO:
    case ENODEV:
      return 15;  // no such device
    case ESPIPE:
      return 25;  // a file that cannot seek
    case EBUSY:
    case ETXTBSY:
      return 32;  // in use by another program
    case EDEADLK:
    case ENOLCK:
      return 33;
    case EDQUOT:
      return 101;
    case EPIPE:
      return 29;
    case ENOSYS:
    case EOPNOTSUPP:
      return 1;
    // Anything else is the general failure; the report adds the system's own text.
    default:
      return 31;
  }
}

}  // namespace wx

/*
 * Loads the group file into memory for parsing and replaces it by way of a temporary file. Read
 * tells a missing file, reported as false, from a malformed one, reported through check. Write
 * depends on its order: create the temporary file, copy the old mode, fill, flush, close, rename,
 * then flush the directory. The first error stops the replacement, and its errno is returned.
 */
#include "groups/group_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_lookup.h"
#include "support/open_file.h"
#include "support/run_time_error.h"

namespace wx {

namespace {

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so each round goes on from done.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno; without a value here Write could return 0, which means
      // success.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The rename is on the disk too once the directory is.
void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failure here is not reported, because the rename has already taken place.
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

GroupStore GroupStore::InProgramDirectory() {
  GroupStore store(ProgramDirectory());
  store.programDirectory_ = true;
  return store;
}

std::string GroupStore::Path() const {
  return FindFileNoCase(dir_, GroupFileName);
}

std::string GroupStore::TempPath() const {
  return JoinPath(dir_, GroupTempName);
}

bool GroupStore::Read(GroupFileCheck& check, GroupFileImage& image) const {
  const std::string path = Path();
  // Without blocking: a FIFO in GROUPS.DAT's place must not hang the menu.
  const int fd = OpenRegularFile(path);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    RaiseFileError(errno, "Opening " + path);
  }
  std::string bytes;
  char block[2048];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may change errno, so the read error is saved first.
      const int err = errno;
      ::close(fd);
      RaiseFileError(err, "Reading " + path);
    }
    if (n == 0) break;
    bytes.append(block, static_cast<size_t>(n));
  }
  ::close(fd);
  check = ParseGroupFile(bytes, image);
  return true;
}

int GroupStore::Write(const GroupFileImage& image) const {
  // EACCES stands in when errno is 0, since returning 0 would claim success.
  if (programDirectory_ && !EnsureProgramDirectory()) return errno ? errno : EACCES;
  const std::string path = Path();
  const std::string temp = TempPath();
  // A TMPGRP.DAT left by a run that was stopped holds nothing anyone needs.
  const int fd = CreateFreshFile(temp);
  if (fd < 0) return errno;
  // The new file keeps who may read the old one.
  struct stat st {};
  // When there is no old file, the mode given by CreateFreshFile stays.
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) (void)::fchmod(fd, st.st_mode & 07777);
  int err = 0;
  // The data is flushed before the rename; otherwise a crash could leave the new name on
  // incomplete contents.
  if (!WriteAll(fd, image.Bytes()) || ::fsync(fd) != 0) err = errno;
  // A close error counts only when nothing failed earlier, so the first cause is the one reported.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && std::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return err;
  }
  SyncDirectory(dir_);
  return 0;
}

std::string GroupWriteFailureText(int err) {
  return std::string("Error writing ") + GroupFileName + ": " + std::strerror(err);
}

}  // namespace wx

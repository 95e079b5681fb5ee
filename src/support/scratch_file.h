// A file the run makes for its own use during one operation (the WorkFile, pgpusers.lst,
// PGP's output, a key extract) and removes again when the operation ends, whichever way
// it ends: this object going out of scope (success, failure, Esc, a fatal error
// unwinding) or SIGTERM, SIGHUP and SIGINT through the partial-file clean-up. The
// WorkFile holds the plain text of a message: it must not outlive the operation.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace wx {

class ScratchFile {
 public:
  explicit ScratchFile(std::string path) : path_(std::move(path)) {}
  ~ScratchFile() { Remove(); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // The file now at the path was just made by this run (fd: its descriptor, or -1 to
  // look it up by name). Only that file is removed: whatever else comes to stand under
  // the name later is left alone.
  void Made(int fd = -1);
  // The path is a free name that a child program is about to write: whatever stands
  // there until the operation ends is the child's work.
  void Claim();
  // The child that was to write the claimed name has ended: the file that stands there
  // now (if any) is its work, and from now on only that file is removed, never whatever
  // another program puts under the name later. It is held open until then, so that its
  // inode cannot pass to a newcomer.
  void ChildEnded();
  // From now on the file belongs to the user; it is no longer removed.
  void Keep();
  // Removes the file now (only the one this object stands for).
  void Remove();

  const std::string& Path() const { return path_; }

 private:
  void Release();

  std::string path_;
  int slot_ = -1;
  enum class Hold { Nothing, Made, Claimed } hold_ = Hold::Nothing;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  int held_ = -1;  // the child's output, from ChildEnded on
};

// Removes the regular file at path only if the name still refers to the file of that
// device and inode (not through a link). Whether it did.
bool RemoveIfStill(const std::string& path, uint64_t device, uint64_t inode);

}  // namespace wx

// GROUPS.DAT on the disk, in the program directory: read whole without blocking (only
// a regular file is read), and replaced only through TMPGRP.DAT beside it, flushed to
// the disk and renamed over it, so that at every moment the old file or the whole new
// one is there.
#pragma once

#include <string>

#include "groups/group_file.h"

namespace wx {

class GroupStore {
 public:
  // dir: where GROUPS.DAT lives (the program directory).
  explicit GroupStore(std::string dir) : dir_(std::move(dir)) {}
  // GROUPS.DAT of the program directory, which is made before the first write.
  static GroupStore InProgramDirectory();

  // GROUPS.DAT as it is spelt there (in any letter case), or the name to create.
  std::string Path() const;
  std::string TempPath() const;

  // False when there is no GROUPS.DAT. Otherwise check holds the verdict and image the
  // file when it is Ok. A file that cannot be read, or is not a regular file, is a fatal
  // file error (RunTimeError).
  bool Read(GroupFileCheck& check, GroupFileImage& image) const;

  // Puts the image in GROUPS.DAT's place; 0, or the errno of the step that failed, and
  // then GROUPS.DAT is as it was and no TMPGRP.DAT of this write is left.
  int Write(const GroupFileImage& image) const;

  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
  bool programDirectory_ = false;
};

// The text shown when a change of the groups could not be written.
std::string GroupWriteFailureText(int err);

}  // namespace wx

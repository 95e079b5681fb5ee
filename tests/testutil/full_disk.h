// A full disk for the tests: a small tmpfs mounted on a fresh directory, to be filled up,
// unmounted and removed at the end. Mounting needs root (or the capability); where it
// cannot be had, Mounted() is false and the test skips (FileSizeLimit is the fallback
// where every file may be refused at once).
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace wx::testutil {

class FullDisk {
 public:
  FullDisk() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "wx-full-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return;
    path_ = tmpl;
    if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k,mode=0777") != 0)
      return;
    mounted_ = true;
  }
  ~FullDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) ::rmdir(path_.c_str());
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool Mounted() const { return mounted_; }
  // Takes every byte that is left (the files put there before stay as they are).
  void Fill() const {
    std::ofstream fill(path_ + "/fill", std::ios::binary | std::ios::app);
    const std::string block(512, 'f');
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) fill.flush();
  }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // What is there besides the filling.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(path_, ec))
      if (e.path().filename() != "fill") names.push_back(e.path().filename().string());
    return names;
  }

 private:
  std::string path_;
  bool mounted_ = false;
};

}  // namespace wx::testutil

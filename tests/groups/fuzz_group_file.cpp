// libFuzzer target: any bytes as GROUPS.DAT. Checking it, listing the names, reading the
// members of each and changing the first group must stay within the bytes given, and a
// file that checks out must come back byte for byte from its image.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "groups/group_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  wx::GroupFileImage image;
  if (wx::ParseGroupFile(bytes, image) != wx::GroupFileCheck::Ok) return 0;
  const std::string again = image.Bytes();
  if (again != bytes) abort();
  const auto names = image.Names();
  for (const std::string& name : names) {
    if (name.empty() || name.size() > wx::GroupNameMax) abort();
    (void)image.Members(name);
    if (!image.FindGroup(name)) abort();
  }
  if (!names.empty()) {
    wx::GroupFileImage changed = image;
    changed.ReplaceMembers(names.front(), {1, 2, 3});
    changed.AppendGroup("NEW", {4});
    const size_t removed = changed.RemoveGroup(names.front());
    wx::GroupFileImage reread;
    if (wx::ParseGroupFile(changed.Bytes(), reread) != wx::GroupFileCheck::Ok) abort();
    if (reread.Groups.size() != image.Groups.size() + 1 - removed) abort();
  }
  return 0;
}

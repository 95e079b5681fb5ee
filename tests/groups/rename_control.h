// test_groups' own rename() (in group_store_test.cpp) fails, or stops the process right
// before or after renaming, while a test asks it to.
#pragma once

namespace wx::test {
enum class RenameMode { Normal, Fail, KillBefore, KillAfter };
inline RenameMode g_rename_mode = RenameMode::Normal;
}  // namespace wx::test

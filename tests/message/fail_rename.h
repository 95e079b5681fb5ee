// test_message's own rename() (in nothing_lost_test.cpp) fails while this is set, so that
// a test can make the last step of a rewrite fail.
#pragma once

namespace wx::test {
inline bool g_fail_rename = false;
}  // namespace wx::test

# The group file reader's fuzz target, built like the keyring reader's (clang and
# libFuzzer, WX_FUZZ); scripts/fuzz-groups.sh builds it and runs it for a bounded time.
wx_fuzz_target(fuzz_group_file ${CMAKE_CURRENT_LIST_DIR}/fuzz_group_file.cpp)

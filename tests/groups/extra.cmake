# The group file reader's fuzz target, built like the keyring reader's (clang and
# libFuzzer, WX_FUZZ); scripts/fuzz-groups.sh builds it and runs it for a bounded time.
if(WX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_group_file ${CMAKE_CURRENT_LIST_DIR}/fuzz_group_file.cpp)
  target_compile_options(fuzz_group_file PRIVATE -fsanitize=fuzzer,address)
  target_link_options(fuzz_group_file PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(fuzz_group_file PRIVATE wendax_core)
endif()

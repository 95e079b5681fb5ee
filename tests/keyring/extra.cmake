# The keyring reader's fuzz target. libFuzzer comes with clang only; scripts/fuzz-keyring.sh
# configures a clang build of its own with WX_FUZZ and runs the target for a bounded time.
if(WX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Coverage feedback from the library code the target drives.
  target_compile_options(wendax_core PRIVATE -fsanitize=fuzzer-no-link)
  add_executable(fuzz_read_keyring ${CMAKE_CURRENT_LIST_DIR}/fuzz_read_keyring.cpp)
  target_compile_options(fuzz_read_keyring PRIVATE -fsanitize=fuzzer,address)
  target_link_options(fuzz_read_keyring PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(fuzz_read_keyring PRIVATE wendax_core)
elseif(WX_FUZZ)
  message(STATUS "WX_FUZZ: the fuzz targets need clang (scripts/fuzz-keyring.sh builds with it)")
endif()
target_link_libraries(test_keyring PRIVATE wx_test_harness PkgConfig::VTERM)

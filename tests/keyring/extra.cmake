# The keyring reader's fuzz target. libFuzzer comes with clang only; scripts/fuzz-keyring.sh
# configures a clang build of its own with WX_FUZZ and runs the target for a bounded time.
wx_fuzz_target(fuzz_read_keyring ${CMAKE_CURRENT_LIST_DIR}/fuzz_read_keyring.cpp)
if(WX_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(STATUS "WX_FUZZ: the fuzz targets need clang (scripts/fuzz-keyring.sh builds with it)")
endif()
target_link_libraries(test_keyring PRIVATE wx_test_harness PkgConfig::VTERM)

# The WENDAX.CFG reader's fuzz target (libFuzzer, clang only), built with WX_FUZZ like the
# keyring's; its seeds are in tests/control/fuzz_seeds/wendax_cfg/.
if(WX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(wendax_core PRIVATE -fsanitize=fuzzer-no-link)
  add_executable(fuzz_wendax_cfg ${CMAKE_CURRENT_LIST_DIR}/fuzz_wendax_cfg.cpp)
  target_compile_options(fuzz_wendax_cfg PRIVATE -fsanitize=fuzzer,address)
  target_link_options(fuzz_wendax_cfg PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(fuzz_wendax_cfg PRIVATE wendax_core)
endif()

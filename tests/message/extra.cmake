# The message items are also run against wendax-pgp on gpg1 (real_pgp_test.cpp), on a
# copy of the demo folder; the tests find the program in the build tree.
if(TARGET wendax-pgp)
  add_dependencies(test_message wendax-pgp)
endif()

# The message layout's fuzz target (scripts/fuzz.sh builds it with clang and libFuzzer;
# tests/keyring/extra.cmake gives the library its coverage feedback).
if(WX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_message_layout ${CMAKE_CURRENT_LIST_DIR}/fuzz_message_layout.cpp)
  target_compile_options(fuzz_message_layout PRIVATE -fsanitize=fuzzer,address)
  target_link_options(fuzz_message_layout PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(fuzz_message_layout PRIVATE wendax_core)
endif()

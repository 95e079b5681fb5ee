# The message items are also run against wendax-pgp on gpg1 (real_pgp_test.cpp), on a
# copy of the demo folder; the tests find the program in the build tree.
if(TARGET wendax-pgp)
  add_dependencies(test_message wendax-pgp)
endif()

# The message layout's fuzz target (scripts/fuzz.sh builds it with clang and libFuzzer).
wx_fuzz_target(fuzz_message_layout ${CMAKE_CURRENT_LIST_DIR}/fuzz_message_layout.cpp)

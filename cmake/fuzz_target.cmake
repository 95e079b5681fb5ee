# wx_fuzz_target(NAME SOURCE): a libFuzzer target that drives the library, with
# AddressSanitizer. libFuzzer comes with clang only, so the target is made only in a clang
# build with WX_FUZZ (scripts/fuzz.sh configures one); the libraries are then built with the
# fuzzer's coverage feedback.
function(wx_fuzz_target name source)
  if(NOT (WX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    return()
  endif()
  foreach(layer ${WX_LAYERS})
    target_compile_options(wx_${layer} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(${name} PRIVATE wendax_core)
endfunction()

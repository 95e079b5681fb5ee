# The test doubles of the system's own interfaces (a terminal and a clock in memory), one
# library for every test binary and benchmark. A binary that uses FailingAllocation
# (failing_allocation.h) gets its operator new from here.
add_library(wx_test_doubles STATIC ${CMAKE_CURRENT_LIST_DIR}/test_terminal.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/test_clock.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/failing_allocation.cpp)
target_include_directories(wx_test_doubles PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(wx_test_doubles PUBLIC wx_platform)

# The PGP test double: tests find it at ${CMAKE_BINARY_DIR}/tests/doubles/pgp-double
# (tests/doubles/pgp_double_script.h names that path through WX_BINARY_DIR).
add_executable(pgp-double ${CMAKE_CURRENT_LIST_DIR}/pgp_double.cpp)
set_target_properties(pgp-double PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/doubles)

# Every test binary may run it, so each one is built after it; the test targets of the
# folders that come later are made after this file is read, hence the deferred call.
function(wx_tests_need_pgp_double)
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    if(target MATCHES "^test_")
      add_dependencies(${target} pgp-double)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL wx_tests_need_pgp_double)

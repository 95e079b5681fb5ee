# The window demo: its flow is checked on the test terminal inside test_e2e; on the real
# terminal (once platform/tty_terminal.h is there) it is a program of its own, which the
# tmux test starts.
target_sources(test_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e/window_demo.cpp)
target_include_directories(test_e2e PRIVATE ${CMAKE_SOURCE_DIR})
if(EXISTS ${CMAKE_SOURCE_DIR}/src/platform/tty_terminal.h)
  add_executable(wx_window_demo ${CMAKE_SOURCE_DIR}/tests/e2e/window_demo.cpp
                                ${CMAKE_SOURCE_DIR}/tests/e2e/window_demo_main.cpp)
  target_include_directories(wx_window_demo PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(wx_window_demo PRIVATE wendax_core)
  add_dependencies(test_e2e wx_window_demo)
  target_compile_definitions(test_e2e PRIVATE WX_WINDOW_DEMO="$<TARGET_FILE:wx_window_demo>")
endif()

# The real program on the demo environment in tmux.
target_link_libraries(test_e2e PRIVATE wx_test_harness)
add_dependencies(test_e2e wendax wendax-pgp)
target_compile_definitions(test_e2e PRIVATE WX_WENDAX="$<TARGET_FILE:wendax>"
                                            WX_WENDAX_PGP="$<TARGET_FILE:wendax-pgp>")

# The program runner on the real terminal, running the PGP test double.
add_executable(wx_runner_demo ${CMAKE_SOURCE_DIR}/tests/e2e/runner_demo_main.cpp)
target_link_libraries(wx_runner_demo PRIVATE wendax_core)
add_dependencies(test_e2e wx_runner_demo)
target_compile_definitions(test_e2e PRIVATE WX_RUNNER_DEMO="$<TARGET_FILE:wx_runner_demo>")

# A user with only ~/.gnupg (no PGPPATH) signs through the real programs, as installed
# programs would (scripts/test-install.sh runs the same on the installed layout).
add_test(NAME e2e.GnupgHomeWithoutSetUp
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-gnupg-home.sh $<TARGET_FILE:wendax>
          $<TARGET_FILE_DIR:wendax-pgp>)
set_tests_properties(e2e.GnupgHomeWithoutSetUp PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

target_link_libraries(test_platform PRIVATE wx_test_harness PkgConfig::VTERM)

# The program the end-to-end tests run in tmux.
add_executable(wx_tty_demo ${CMAKE_SOURCE_DIR}/tests/platform/tty_demo.cpp)
target_link_libraries(wx_tty_demo PRIVATE wendax_core)
add_dependencies(test_platform wx_tty_demo)

# Test helpers for every test folder: a terminal emulator to replay terminal output
# (libvterm) and a tmux driver for end-to-end tests in a real terminal.
file(GLOB WX_HARNESS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/harness/*.cpp)
add_library(wx_test_harness STATIC ${WX_HARNESS_SOURCES})
target_include_directories(wx_test_harness PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(wx_test_harness PUBLIC wendax_core)

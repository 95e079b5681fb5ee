target_link_libraries(test_platform PRIVATE wx_test_harness PkgConfig::VTERM)

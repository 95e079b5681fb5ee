# The WENDAX.CFG reader's fuzz target (libFuzzer, clang only), built with WX_FUZZ like the
# keyring's; its seeds are in tests/control/fuzz_seeds/wendax_cfg/.
wx_fuzz_target(fuzz_wendax_cfg ${CMAKE_CURRENT_LIST_DIR}/fuzz_wendax_cfg.cpp)

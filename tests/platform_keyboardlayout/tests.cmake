# The server's own layout is read on the private desktop (Xvfb).
set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/with-desktop.sh)
set(ZV_TEST_LABEL service)

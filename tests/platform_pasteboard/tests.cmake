# The clipboard tests that need another X client (xclip) run on the private desktop.
set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/with-desktop.sh)
set(ZV_TEST_LABEL service)

# The clipboard tests that need another X client (xclip, or a connection of their own) run on the
# private desktop.
set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/with-desktop.sh)
pkg_check_modules(ZV_PASTEBOARD_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(${target} PRIVATE PkgConfig::ZV_PASTEBOARD_TEST_XCB)
set(ZV_TEST_LABEL service)

# The key table is checked against xkbcommon's own US keymap; the X11 tests run on the private
# desktop (Xvfb with XTest and XInput2).
pkg_check_modules(ZV_TEST_X11 REQUIRED IMPORTED_TARGET xkbcommon x11 xtst)
target_link_libraries(${target} PRIVATE PkgConfig::ZV_TEST_X11)
set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/with-desktop.sh)
set_source_files_properties(${dir}/X11KeyEventsTest.cpp ${dir}/X11ConnectionLossTest.cpp PROPERTIES
    SKIP_UNITY_BUILD_INCLUSION ON)
set(ZV_TEST_LABEL service)

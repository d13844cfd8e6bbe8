# The X11 tap runs against a private Xvfb desktop with a window manager.
set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/with-desktop.sh)
set(ZV_TEST_LABEL service)
# The tests play other X clients too: one holds key combinations, one posts keys.
pkg_check_modules(ZV_TEST_X11_CLIENTS REQUIRED IMPORTED_TARGET x11 xtst)
target_link_libraries(${target} PRIVATE PkgConfig::ZV_TEST_X11_CLIENTS)
set_source_files_properties(${dir}/X11EventTapTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The X11 tap runs against a private Xvfb desktop with a window manager.
set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/with-desktop.sh)
set(ZV_TEST_LABEL service)
# The tests play other X clients too: one holds key combinations, one posts keys.
pkg_check_modules(ZV_TEST_X11_CLIENTS REQUIRED IMPORTED_TARGET x11 xtst)
target_link_libraries(${target} PRIVATE PkgConfig::ZV_TEST_X11_CLIENTS)
set_source_files_properties(${dir}/X11EventTapTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# A line field in a program of its own (the window the end-to-end road dictates into), and the
# user's keys through XTest.
add_dependencies(${target} zv-dictation-window)
zv_path_constants(${target} dictationWindow "$<TARGET_FILE:zv-dictation-window>")
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/e2e/XInput.cpp)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/e2e)
set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/e2e/XInput.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

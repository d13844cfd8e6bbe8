# The dictation and browser roads through the built programs on a private desktop: the app, the development
# service, a window to dictate into, a keyring, a tray host and a pipe-fed microphone. The steps
# share one desktop and one signed-in app, so the program runs as one ctest test, in order.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(zv-dictation-window ${dir}/window/DictationWindow.cpp)
target_link_libraries(zv-dictation-window PRIVATE Qt6::Widgets)
target_compile_options(zv-dictation-window PRIVATE ${ZV_WARNINGS})
pkg_check_modules(ZV_E2E_X11 REQUIRED IMPORTED_TARGET x11 xtst)
target_link_libraries(${target} PRIVATE PkgConfig::ZV_E2E_X11)
add_dependencies(${target} ZelvanVoice zv-devservice zv-dictation-window)
zv_path_constants(${target}
    appProgram "$<TARGET_FILE:ZelvanVoice>"
    devserviceProgram "$<TARGET_FILE:zv-devservice>"
    dictationWindow "$<TARGET_FILE:zv-dictation-window>"
    registerHandler "${PROJECT_SOURCE_DIR}/scripts/register-url-handler.sh"
    testExtension "${dir}/extension")
add_test(NAME e2e.DictationRoad
    COMMAND ${dir}/with-e2e-desktop.sh $<TARGET_FILE:${target}> --gtest_filter=DictationRoad.*)
# The browser road: Chromium with the test extension (tests/e2e/extension) on a page of its own.
add_test(NAME e2e.BrowserRoad
    COMMAND ${dir}/with-e2e-desktop.sh $<TARGET_FILE:${target}> --gtest_filter=BrowserRoad.*)
# They drive real programs against the wall clock on their own desktops: each runs alone, not
# beside the rest of the suite.
set_tests_properties(e2e.DictationRoad e2e.BrowserRoad PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL TRUE)
set(ZV_TEST_REGISTERED ON)

# The desktop entry for zelvantone:// links, opened with xdg-open.
add_test(NAME e2e.UrlHandlerOpensWithXdgOpen
    COMMAND sh ${dir}/url-handler-test.sh ${PROJECT_SOURCE_DIR}/scripts/register-url-handler.sh)
set_tests_properties(e2e.UrlHandlerOpensWithXdgOpen PROPERTIES
    LABELS unit TIMEOUT 60 PASS_REGULAR_EXPRESSION "^PASS" SKIP_REGULAR_EXPRESSION "^SKIP")
# Xlib's macros must not meet Qt's headers in a unity batch.
set_source_files_properties(${dir}/XInput.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The design system and the shared controls; the QML ones load through the application object.
set(ZV_TEST_LABEL ui)
target_link_libraries(${target} PRIVATE zv_app)
# The QML text lint reads the sources.
zv_path_constants(${target} sourceDir "${PROJECT_SOURCE_DIR}")

# The gallery of every shared control in a real window on the private desktop (Xvfb, openbox,
# a private session bus), clicked and typed at with QTest: an executable of its own, so the tests
# above need no desktop.
if(NOT TARGET test_components_desktop)
    find_package(Qt6 REQUIRED COMPONENTS Test)
    add_executable(test_components_desktop ${dir}/desktop/GalleryDesktopTest.cpp ${dir}/desktop/PanelDesktopTest.cpp
                                           ${dir}/desktop/FormDesktopTest.cpp
                                           ${dir}/desktop/MainWindowDesktopTest.cpp
                                           ${dir}/desktop/StartPageDesktopTest.cpp
                                           ${dir}/desktop/NoticePanelDesktopTest.cpp
                                           ${dir}/desktop/SettingsDesktopTest.cpp
                                           ${dir}/desktop/ModuleViewsDesktopTest.cpp
                                           ${dir}/desktop/RootWindowDesktopTest.cpp
                                           ${dir}/desktop/TextModuleEditorDesktopTest.cpp)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZV_DESKTOP_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
    target_link_libraries(test_components_desktop PRIVATE zv_testsupport zv_app Qt6::Test PkgConfig::ZV_DESKTOP_TEST_XCB)
    # Keys with their X keycodes (the Menu key is Fn) reach the window through XTest.
    pkg_check_modules(ZV_DESKTOP_TEST_X11 REQUIRED IMPORTED_TARGET x11 xtst)
    target_sources(test_components_desktop PRIVATE ${PROJECT_SOURCE_DIR}/tests/e2e/XInput.cpp)
    target_include_directories(test_components_desktop PRIVATE ${PROJECT_SOURCE_DIR}/tests/e2e)
    target_link_libraries(test_components_desktop PRIVATE PkgConfig::ZV_DESKTOP_TEST_X11)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/e2e/XInput.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    zv_use_test_pch(test_components_desktop)
    # Its application object is a QGuiApplication: QtTest's event helpers must not take their
    # widgets path, which reaches the application object as a QApplication.
    target_compile_options(test_components_desktop PRIVATE -UQT_WIDGETS_LIB)
    # The desktop, and beside it a PulseAudio daemon with a pipe-fed microphone for the first run's
    # microphone page.
    set_target_properties(test_components_desktop PROPERTIES CROSSCOMPILING_EMULATOR
        "${PROJECT_SOURCE_DIR}/tests/support/with-pulseaudio.sh;${PROJECT_SOURCE_DIR}/tests/support/with-desktop.sh")
    # Each test in a process of its own: once accessibility is on, Qt's checkable buttons lose
    # engine data in their constructors (tools/sanitizers/lsan.supp). The suppression matches
    # that frame only in a full stack, and in a process that has run a gallery before, the leak
    # checker's fast stacks end inside Qt before it.
    zv_register_tests(test_components_desktop LABEL ui OWN_PROCESS PROPERTIES ${ZV_FULL_LEAK_STACKS})
endif()

# The dictation's floating surfaces: the notch recorder and the live pill, their geometry, the
# level bars and the status light, built through the application object and shown offscreen.
set(ZV_TEST_LABEL ui)
target_link_libraries(${target} PRIVATE zv_app)

# The recorder and the live pill in the real application on the private desktop (Xvfb, openbox),
# grabbed to PNG: an executable of its own, so the tests above need no desktop.
if(NOT TARGET test_panels_desktop)
    add_executable(test_panels_desktop ${dir}/desktop/DictationPanelsDesktopTest.cpp)
    target_link_libraries(test_panels_desktop PRIVATE zv_testsupport zv_app)
    zv_use_test_pch(test_panels_desktop)
    set_target_properties(test_panels_desktop PROPERTIES CROSSCOMPILING_EMULATOR
                                                         ${PROJECT_SOURCE_DIR}/tests/support/with-desktop.sh)
    zv_register_tests(test_panels_desktop LABEL ui OWN_PROCESS)
endif()

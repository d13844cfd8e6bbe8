# The end-to-end test pastes into a real application's field: it runs on the private desktop
# (Xvfb, openbox, a private session bus with the accessibility bus) in an executable of its own,
# so the simulated tests above do not start a desktop each.
if(NOT TARGET test_delivery_desktop)
    add_executable(test_delivery_desktop ${dir}/desktop/LiveDesktopTest.cpp)
    target_link_libraries(test_delivery_desktop PRIVATE zv_testsupport)
    zv_use_test_pch(test_delivery_desktop)
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    if(NOT TARGET zv-field-window)
        add_executable(zv-field-window ${PROJECT_SOURCE_DIR}/tests/platform_accessibility/window/FieldWindow.cpp)
        target_link_libraries(zv-field-window PRIVATE Qt6::Widgets)
        target_compile_options(zv-field-window PRIVATE ${ZV_WARNINGS})
        set_target_properties(zv-field-window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
    endif()
    add_dependencies(test_delivery_desktop zv-field-window)
    zv_path_constants(test_delivery_desktop fieldWindow "$<TARGET_FILE:zv-field-window>")
    set_target_properties(test_delivery_desktop PROPERTIES CROSSCOMPILING_EMULATOR
                                                           ${PROJECT_SOURCE_DIR}/tests/support/with-desktop.sh)
    zv_register_tests(test_delivery_desktop LABEL service)
endif()

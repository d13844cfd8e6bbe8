# The X11 workspace runs on a private desktop (Xvfb, openbox, a private session bus) against a
# small Qt window in a child process; the browser table needs nothing of it.
set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/with-desktop.sh)
find_package(Qt6 REQUIRED COMPONENTS Widgets)
if(NOT TARGET zv-field-window)
    add_executable(zv-field-window ${PROJECT_SOURCE_DIR}/tests/platform_accessibility/window/FieldWindow.cpp)
    target_link_libraries(zv-field-window PRIVATE Qt6::Widgets)
    target_compile_options(zv-field-window PRIVATE ${ZV_WARNINGS})
    set_target_properties(zv-field-window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endif()
add_dependencies(${target} zv-field-window)
zv_path_constants(${target} fieldWindow "$<TARGET_FILE:zv-field-window>")
set(ZV_TEST_LABEL service)

# Real accessibility tests run on a private desktop (Xvfb, openbox, a private session bus with
# the accessibility bus) against a small Qt window in a child process.
set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/with-desktop.sh)
find_package(Qt6 REQUIRED COMPONENTS Widgets)
if(NOT TARGET zv-field-window)
    add_executable(zv-field-window ${dir}/window/FieldWindow.cpp)
    target_link_libraries(zv-field-window PRIVATE Qt6::Widgets)
    target_compile_options(zv-field-window PRIVATE ${ZV_WARNINGS})
    set_target_properties(zv-field-window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endif()
add_dependencies(${target} zv-field-window)
target_compile_definitions(${target} PRIVATE ZV_FIELD_WINDOW="$<TARGET_FILE:zv-field-window>")
set(ZV_TEST_LABEL service)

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
if(NOT TARGET zv-collection-app)
    add_executable(zv-collection-app ${dir}/window/CollectionApp.cpp)
    pkg_check_modules(ZV_COLLECTION_X11 REQUIRED IMPORTED_TARGET x11)
    target_link_libraries(zv-collection-app PRIVATE Qt6::DBus PkgConfig::ZV_COLLECTION_X11)
    target_compile_options(zv-collection-app PRIVATE ${ZV_WARNINGS})
endif()
# The window of a line and a text area that the end-to-end road dictates into (tests/e2e).
add_dependencies(${target} zv-field-window zv-collection-app zv-dictation-window)
zv_path_constants(${target} fieldWindow "$<TARGET_FILE:zv-field-window>"
    collectionApp "$<TARGET_FILE:zv-collection-app>" dictationWindow "$<TARGET_FILE:zv-dictation-window>")
set(ZV_TEST_LABEL service)
# The user's keys through XTest, for the test of a correction typed into the window.
pkg_check_modules(ZV_ATSPI_X11 REQUIRED IMPORTED_TARGET x11 xtst)
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/e2e/XInput.cpp)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/e2e)
target_link_libraries(${target} PRIVATE PkgConfig::ZV_ATSPI_X11)
# Xlib's macros must not meet Qt's headers in a unity batch.
set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/e2e/XInput.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

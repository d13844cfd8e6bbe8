# UI tests load QML offscreen through the application object.
set(ZV_TEST_LABEL ui)
target_link_libraries(${target} PRIVATE zv_app)

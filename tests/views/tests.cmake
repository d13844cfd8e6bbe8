# The views' C++ side: view models, geometry and the answer panel's window offscreen.
set(ZV_TEST_LABEL ui)
target_link_libraries(${target} PRIVATE zv_app)
set(ZV_TEST_SHARDS 2)

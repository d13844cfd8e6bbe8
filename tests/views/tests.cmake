# The views' C++ side: view models, geometry and the answer panel's window offscreen.
set(ZV_TEST_LABEL ui)
target_link_libraries(${target} PRIVATE zv_app)
# Its windows are drawn by the software scene graph, whose leak at exit is matched in full stacks.
list(APPEND ZV_TEST_PROPERTIES ${ZV_FULL_LEAK_STACKS})
set(ZV_TEST_SHARDS 2)

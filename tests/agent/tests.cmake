# The integration tests copy the built companion into place.
add_dependencies(${target} zelvan-agent)
# Its windows are drawn by the software scene graph, whose leak at exit is matched in full stacks.
list(APPEND ZV_TEST_PROPERTIES ${ZV_FULL_LEAK_STACKS})

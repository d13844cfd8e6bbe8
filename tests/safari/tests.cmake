# The handler is tested in-process through its library and as the built program, run as a child.
target_link_libraries(${target} PRIVATE zv_safarirelay)
add_dependencies(${target} ZelvanVoiceSafari)

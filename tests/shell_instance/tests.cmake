# The built program runs as real processes.
add_dependencies(${target} ZelvanVoice)
set(ZV_TEST_LABEL service)

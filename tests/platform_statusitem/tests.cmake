# The real status item runs in the real program on a private display with trayer as the tray host.
set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/with-tray.sh)
set(ZV_TEST_LABEL service)
# The program under test must be built before the test runs.
add_dependencies(${target} ZelvanVoice)

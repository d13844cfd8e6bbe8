# The desktop notifications run against a notification service of the test's own on a private
# session bus.
set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${dir}/with-session-bus.sh)
set(ZV_TEST_LABEL service)

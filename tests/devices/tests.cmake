# The input catalogue is also checked against a private PulseAudio daemon (its sources are real
# sound-server devices); everything else here runs on the simulated HID bus.
set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/with-pulseaudio.sh)
set(ZV_TEST_LABEL service)

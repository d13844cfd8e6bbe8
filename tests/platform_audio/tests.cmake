# Real audio tests run against a private PulseAudio daemon (pipe-fed microphone, null sink).
set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/with-pulseaudio.sh)
set(ZV_TEST_LABEL service)

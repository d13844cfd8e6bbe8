# The built program runs as real processes against a private Secret Service (gnome-keyring on its
# own bus), where a browser sign-in keeps its verifier between the start and the callback.
set_target_properties(${target} PROPERTIES
    CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/platform_keychain/with-secret-service.sh)
add_dependencies(${target} ZelvanVoice)
set(ZV_TEST_LABEL service)

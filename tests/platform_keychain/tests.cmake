# The real credential store runs against a private Secret Service (gnome-keyring on its own bus).
set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${dir}/with-secret-service.sh)
set(ZV_TEST_LABEL service)

# The X11 tap runs against a private Xvfb desktop with a window manager.
set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/with-desktop.sh)
set(ZV_TEST_LABEL service)

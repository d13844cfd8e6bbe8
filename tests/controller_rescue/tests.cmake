# The rescue flow talks to the development service over loopback.
set(ZV_TEST_LABEL service)

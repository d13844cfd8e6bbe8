# The rescue clients talk to the development service over loopback.
set(ZV_TEST_LABEL service)

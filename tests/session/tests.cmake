set(ZV_TEST_LABEL service)

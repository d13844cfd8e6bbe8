set(ZV_TEST_LABEL service)
# GCC 12 at -O2 reports -Wmaybe-uninitialized for copies of the optional-rich stream configuration
# (its known false positive for std::optional members), here through the shared session fixture.
target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)

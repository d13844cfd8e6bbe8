pkg_check_modules(ZV_TEST_XKB REQUIRED IMPORTED_TARGET xkbcommon)
target_link_libraries(${target} PRIVATE PkgConfig::ZV_TEST_XKB)

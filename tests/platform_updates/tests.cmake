# The tests sign their own update payloads.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(${target} PRIVATE OpenSSL::Crypto)
set(ZV_TEST_LABEL service)

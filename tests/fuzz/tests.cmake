# Decoder harnesses: ctest replays the corpus in tests/fuzz/corpus/<target>/ with the normal
# compiler. The companion's builders and the Safari handler's relay come from their libraries.
target_link_libraries(${target} PRIVATE zv_agentcli zv_safarirelay)
zv_path_constants(${target} fuzzCorpus "${dir}/corpus")

# For developers: one coverage-guided fuzzer per harness. Needs a clang whose C++23 support
# builds the project (16 or later: Debian 12's clang 14 lacks std::expected), e.g.
#   cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DZV_LIBFUZZER=ON && ninja -C build-fuzz fuzz_inbox
#   build-fuzz/tests/fuzz_inbox -max_total_time=600 tests/fuzz/corpus/inbox
option(ZV_LIBFUZZER "Build libFuzzer executables for the decoder harnesses (clang)" OFF)
if(ZV_LIBFUZZER)
    foreach(fuzz_target companion_hook agent_event agent_frame user_defaults inbox dates account
            account_messages dictionary announcements safari_request)
        add_executable(fuzz_${fuzz_target} ${dir}/libfuzzer/FuzzMain.cpp ${dir}/FuzzTargets.cpp)
        target_link_libraries(fuzz_${fuzz_target} PRIVATE zv_core zv_agentcli zv_safarirelay)
        target_include_directories(fuzz_${fuzz_target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
        target_compile_definitions(fuzz_${fuzz_target} PRIVATE ZV_FUZZ_TARGET="${fuzz_target}")
        target_compile_options(fuzz_${fuzz_target} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_options(fuzz_${fuzz_target} PRIVATE -fsanitize=fuzzer,address,undefined)
    endforeach()
endif()

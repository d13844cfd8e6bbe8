# Headers with QObjects the foundation tests define.
target_sources(${target} PRIVATE ${dir}/TaskTest.h)

# Rules that need a process of their own (before the application object exists, the
# shutdown of every queue, counting allocations): one small program with its own main.
add_executable(test_foundation_process ${dir}/process/ProcessTest.cpp)
target_link_libraries(test_foundation_process PRIVATE zv_foundation GTest::gtest)
zv_use_test_pch(test_foundation_process)
zv_register_tests(test_foundation_process LABEL unit OWN_PROCESS)

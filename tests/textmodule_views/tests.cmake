# The text-module library page: its texts and order, and its actions on a real store.
set(ZV_TEST_LABEL ui)
target_link_libraries(${target} PRIVATE zv_app)
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${target} PRIVATE Qt6::Test)
target_compile_options(${target} PRIVATE -UQT_WIDGETS_LIB)

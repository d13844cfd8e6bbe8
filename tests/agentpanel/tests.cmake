# The agent panel's views: its view model, the small controls and the panel content offscreen.
set(ZV_TEST_LABEL ui)
target_link_libraries(${target} PRIVATE zv_app)

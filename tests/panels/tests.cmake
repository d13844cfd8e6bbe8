# The dictation's floating surfaces: the notch recorder and the live pill, their geometry, the
# level bars and the status light, built through the application object and shown offscreen.
set(ZV_TEST_LABEL ui)
target_link_libraries(${target} PRIVATE zv_app)

# The agent panel's views: its view model, the small controls and the panel content offscreen.
set(ZV_TEST_LABEL ui)
target_link_libraries(${target} PRIVATE zv_app)

# The panel in the real application on the private desktop (Xvfb, openbox), fed by the built
# companion through the app's agent socket, grabbed to PNG: an executable of its own, so the tests
# above need no desktop.
if(NOT TARGET test_agentpanel_desktop)
    # The finished-turn notifications go to a notification service of the test's own.
    add_executable(test_agentpanel_desktop ${dir}/desktop/AgentPanelDesktopTest.cpp
                                           ${dir}/desktop/AgentNotificationsDesktopTest.cpp
                                           ${PROJECT_SOURCE_DIR}/tests/platform_notifications/FreedesktopNotificationsTest.h
                                           ${PROJECT_SOURCE_DIR}/tests/agentcli/CompanionFixture.cpp)
    target_link_libraries(test_agentpanel_desktop PRIVATE zv_testsupport zv_app)
    zv_use_test_pch(test_agentpanel_desktop)
    add_dependencies(test_agentpanel_desktop zelvan-agent)
    set_target_properties(test_agentpanel_desktop PROPERTIES CROSSCOMPILING_EMULATOR
                                                             ${PROJECT_SOURCE_DIR}/tests/support/with-desktop.sh)
    zv_register_tests(test_agentpanel_desktop LABEL ui OWN_PROCESS)
endif()

# The companion is tested as the built program, run as a child process, and in-process through
# its library where long time-outs need a manual clock.
target_link_libraries(${target} PRIVATE zv_agentcli)
add_dependencies(${target} zelvan-agent)

# The same program built to accept one test extension, for the browser-host tests.
add_executable(zelvan-agent-hosttest ${PROJECT_SOURCE_DIR}/src/zelvan-agent/main.cpp)
target_link_libraries(zelvan-agent-hosttest PRIVATE zv_agentcli)
target_compile_definitions(zelvan-agent-hosttest PRIVATE ZV_CHROME_EXTENSION_ID="testextension")
# A stand-in for the app's browser bridge, copied beside the companion as the app's executable.
add_executable(agentcli-fakebrowserapp ${dir}/fakeapp/FakeBrowserApp.cpp)
target_link_libraries(agentcli-fakebrowserapp PRIVATE zv_flags_noqt)
add_dependencies(${target} zelvan-agent-hosttest agentcli-fakebrowserapp)

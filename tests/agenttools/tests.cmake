# The real command-line programs of Claude Code and Codex, installed once per ctest run (pinned, by
# npm, into a cache folder outside the clone) and run offline in a private home folder.
add_test(NAME agenttools.install_clis
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/install-agent-clis.sh ${CMAKE_BINARY_DIR}/agent-clis.path)
set_tests_properties(agenttools.install_clis PROPERTIES FIXTURES_SETUP agent_clis LABELS service TIMEOUT 900)
add_dependencies(${target} zelvan-agent)
set(ZV_TEST_LABEL service)
set(ZV_TEST_PROPERTIES FIXTURES_REQUIRED agent_clis TIMEOUT 300)

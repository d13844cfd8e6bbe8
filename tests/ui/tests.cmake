# UI tests load QML offscreen through the application object.
set(ZV_TEST_LABEL ui)
target_link_libraries(${target} PRIVATE zv_app)
# What the build says it is, for the start-up test's check of the version the app reports.
target_compile_definitions(${target} PRIVATE ZV_TEST_SHOWN_VERSION="${ZV_SHOWN_VERSION}"
                                             ZV_TEST_SHOWN_BUILD="${ZV_SHOWN_BUILD}")
# The agent test runs the built companion beside the app's socket.
add_dependencies(${target} zelvan-agent)
# Its windows take a minute together under the sanitizers.
set(ZV_TEST_SHARDS 4)

# qmllint over both QML modules, failing on any warning.
find_program(ZV_QMLLINT qmllint HINTS /usr/lib/qt6/bin NO_CACHE)
if(ZV_QMLLINT)
    add_test(NAME qmllint.modules
        COMMAND ${CMAKE_COMMAND} -DQMLLINT=${ZV_QMLLINT} -DBUILD=${CMAKE_BINARY_DIR}
                -DROOT=${PROJECT_SOURCE_DIR}/src -P ${CMAKE_CURRENT_SOURCE_DIR}/ui/qmllint.cmake)
    set_tests_properties(qmllint.modules PROPERTIES LABELS ui TIMEOUT 120)
else()
    message(WARNING "qmllint not found (package qt6-declarative-dev-tools): the QML lint test is not added")
endif()


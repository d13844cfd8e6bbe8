# Runs qmllint over every QML file of both QML modules, against the built modules and their
# resources (the modules prefer their files in the resources); qmllint's non-zero exit on any
# warning fails the test.
# -DQMLLINT=<program> -DBUILD=<build dir> -DROOT=<source>/src
file(GLOB_RECURSE files ${ROOT}/components/*.qml ${ROOT}/views/*.qml)
file(GLOB resources ${BUILD}/src/components/.rcc/*.qrc ${BUILD}/src/views/.rcc/*.qrc)
if(NOT files OR NOT resources)
    message(FATAL_ERROR "no QML files under ${ROOT} or no module resources under ${BUILD}/src")
endif()
set(args -I ${BUILD}/qml)
foreach(r IN LISTS resources)
    list(APPEND args --resource ${r})
endforeach()
execute_process(COMMAND ${QMLLINT} ${args} ${files}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR "${out}${err}" MATCHES "Warning")
    message(FATAL_ERROR "qmllint reported problems (${result}):\n${out}${err}")
endif()

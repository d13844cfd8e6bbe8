# zv_qml_module(<target> URI <uri> PLUGIN_TARGET <plugin> [LIBRARIES <lib>...] [DEPENDENCIES <uri>...])
#
# One static QML module from the calling folder: every .qml file below it (a file starting with
# "pragma Singleton" becomes a singleton type) and every .cpp/.h as the module's C++ side, where
# QML_ELEMENT and QML_FOREIGN types are registered. Resources live under qrc:/qt/qml/<uri as path>.
# qmllint stays out of the normal build (`<target>_qmllint` runs it on demand).
# QML files compile through a wrapper of qmlcachegen whose output is the same on every run, so the
# compiler cache can reuse their compiles (see the wrapper).
get_target_property(ZV_QMLCACHEGEN_REAL Qt6::qmlcachegen LOCATION)
set(ZV_QMLCACHEGEN ${CMAKE_BINARY_DIR}/qmlcachegen-stable)
configure_file(${CMAKE_CURRENT_LIST_DIR}/qmlcachegen-stable.sh.in ${ZV_QMLCACHEGEN} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

function(zv_qml_module target)
    cmake_parse_arguments(arg "" "URI;PLUGIN_TARGET" "LIBRARIES;DEPENDENCIES" ${ARGN})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB_RECURSE qml_files CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.qml)
    file(GLOB_RECURSE cpp_files CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.cpp ${dir}/*.h)
    foreach(f IN LISTS qml_files)
        file(STRINGS ${dir}/${f} singleton REGEX "^pragma Singleton")
        if(singleton)
            set_source_files_properties(${f} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
        endif()
    endforeach()

    string(REPLACE "." "/" module_path ${arg_URI})
    qt_add_library(${target} STATIC)
    set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_EXECUTABLE ${ZV_QMLCACHEGEN})
    qt_add_qml_module(${target}
        URI ${arg_URI}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${module_path}
        IMPORT_PATH ${CMAKE_BINARY_DIR}/qml
        PLUGIN_TARGET ${arg_PLUGIN_TARGET}
        DEPENDENCIES QtQuick ${arg_DEPENDENCIES}
        QML_FILES ${qml_files}
        SOURCES ${cpp_files})
    target_link_libraries(${target} PUBLIC zv_flags ${arg_LIBRARIES})
    zv_use_pch(${target})
endfunction()

# The version and build number the programs show: ZV_VERSION, else the project's version; and
# ZV_BUILD_NUMBER, else the number of commits of this checkout (read when CMake configures; 0
# outside a git checkout).
set(ZV_VERSION "" CACHE STRING "Version shown by the app (the project's version when empty)")
set(ZV_BUILD_NUMBER "" CACHE STRING "Build number shown by the app (the commit count when empty)")

set(ZV_SHOWN_VERSION "${ZV_VERSION}")
if(ZV_SHOWN_VERSION STREQUAL "")
    set(ZV_SHOWN_VERSION "${PROJECT_VERSION}")
endif()

set(ZV_SHOWN_BUILD "${ZV_BUILD_NUMBER}")
if(ZV_SHOWN_BUILD STREQUAL "")
    set(ZV_SHOWN_BUILD "0")
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        RESULT_VARIABLE zv_git_result
                        OUTPUT_VARIABLE zv_git_count
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(zv_git_result EQUAL 0 AND zv_git_count MATCHES "^[0-9]+$")
            set(ZV_SHOWN_BUILD "${zv_git_count}")
        endif()
    endif()
endif()

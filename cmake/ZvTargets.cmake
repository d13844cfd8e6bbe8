# Shared compile settings and helpers for every target of the project.

set(ZV_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers -Winvalid-pch)
# In a unity batch GCC 12 takes the frames of coroutines whose locals are lambdas or file-local
# types for header types without linkage; the warning says nothing about the code then.
list(APPEND ZV_WARNINGS -Wno-subobject-linkage)
if(ZV_SANITIZE MATCHES "thread")
    # The sanitizers' instrumentation hides from GCC 12 which fields of an optional or variant are
    # set, so with the optimiser on it reports -Wmaybe-uninitialized in code that is fine in the
    # normal build (which keeps the warning).
    list(APPEND ZV_WARNINGS -Wno-maybe-uninitialized)
    # Qt's headers use a bare atomic fence (its global statics), which ThreadSanitizer cannot
    # follow; GCC says so in every file that includes them. It stays a warning with ZV_WERROR.
    list(APPEND ZV_WARNINGS -Wno-error=tsan)
endif()
if(ZV_WERROR)
    list(APPEND ZV_WARNINGS -Werror)
endif()

# One interface target carrying the flags every Qt-using target shares, so that the
# precompiled header built once can be reused by all of them.
add_library(zv_flags INTERFACE)
target_compile_options(zv_flags INTERFACE ${ZV_WARNINGS})
target_compile_definitions(zv_flags INTERFACE QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
target_include_directories(zv_flags INTERFACE ${PROJECT_SOURCE_DIR}/src)

# Qt-free targets (the companion and what it shares) take the same warnings but no Qt.
add_library(zv_flags_noqt INTERFACE)
target_compile_options(zv_flags_noqt INTERFACE ${ZV_WARNINGS})
target_include_directories(zv_flags_noqt INTERFACE ${PROJECT_SOURCE_DIR}/src)

# zv_source_glob(<var> <dir>...): every .cpp/.h below the given folders, re-globbed on build.
function(zv_source_glob out)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/src/${dir}/*.h)
        list(APPEND files ${found})
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# zv_use_pch(<target>): reuse the one precompiled header.
function(zv_use_pch target)
    target_precompile_headers(${target} REUSE_FROM zv_pch)
endfunction()

# zv_path_constants(<target> <name> <value> [<name> <value>...]): paths of this checkout or build
# that a test program or benchmark needs (a helper program, a folder of the sources), as
# `const char* const zv::paths::<name>` constants in one small generated source of the target;
# the source that reads one declares it. They differ from one clone to the next: on the command
# line of the target's own sources they would make those compiles differ too, and the compiler
# cache could reuse none of them in a new clone. Values may hold generator expressions.
function(zv_path_constants target)
    set(body "// Paths of this checkout and build, written by CMake.\nnamespace zv::paths {\n")
    set(pairs ${ARGN})
    list(LENGTH pairs count)
    math(EXPR odd "${count} % 2")
    if(count EQUAL 0 OR odd)
        message(FATAL_ERROR "zv_path_constants(${target}): expects name and value pairs")
    endif()
    while(pairs)
        list(POP_FRONT pairs name value)
        string(APPEND body "extern const char* const ${name};\nconst char* const ${name} = \"${value}\";\n")
    endwhile()
    string(APPEND body "} // namespace zv::paths\n")
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_paths.cpp")
    file(GENERATE OUTPUT "${out}" CONTENT "${body}")
    target_sources(${target} PRIVATE "${out}")
    set_source_files_properties("${out}" TARGET_DIRECTORY ${target} PROPERTIES GENERATED ON
                                SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
endfunction()

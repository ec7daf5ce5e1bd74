# Helpers shared by every folder's CMakeLists.txt.

# ONDREL_PCH (CI, scripts/test): the standard headers, and GoogleTest for the tests, are parsed
# once into a precompiled header that every library and test reuses; most of a file's compile
# time is spent parsing them. Off by default: ccache does not cache such compiles. Meant for the
# unoptimised test build: with optimisation, GCC 12 warns through a precompiled header of code
# inlined from the standard headers (their system-header mark is lost). Every file is compiled
# with -pthread (the top-level CMakeLists.txt), so the header's predefined macros match all.
option(ONDREL_PCH "Reuse one precompiled header of the standard (and GoogleTest) headers" OFF)
set(ONDREL_PCH_HEADERS
    <algorithm> <array> <atomic> <cstdint> <cstring> <filesystem> <fstream> <functional> <map>
    <memory> <mutex> <optional> <span> <string> <string_view> <thread> <vector>)

# Libraries and executables differ in -fPIC / -fPIE, which a precompiled header must match:
# one holder target of each kind.
function(ondrel_use_pch name kind)
    if(NOT ONDREL_PCH)
        return()
    endif()
    set(holder ondrel_pch_${kind})
    if(NOT TARGET ${holder})
        if(kind STREQUAL "test")
            add_executable(${holder} EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/pch/PchAnchor.cpp)
            target_link_libraries(${holder} PRIVATE GTest::gtest GTest::gmock)
            target_precompile_headers(${holder} PRIVATE ${ONDREL_PCH_HEADERS}
                                      <gtest/gtest.h> <gmock/gmock.h>)
        else()
            add_library(${holder} STATIC EXCLUDE_FROM_ALL
                        ${PROJECT_SOURCE_DIR}/cmake/pch/PchAnchor.cpp)
            target_precompile_headers(${holder} PRIVATE ${ONDREL_PCH_HEADERS})
        endif()
    endif()
    target_precompile_headers(${name} REUSE_FROM ${holder})
endfunction()

# ondrel_add_library(NAME SOURCES ... [DEPS ...]): a static library of one folder; its public
# include root is the repository root, so code includes "platform/base/Event.h" and the like.
function(ondrel_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    ondrel_use_pch(${name} library)
endfunction()

# ondrel_add_test(NAME SOURCES ... [DEPS ...]): one GoogleTest binary, its cases listed in CTest.
# Unit tests never reach real devices: under ONDREL_UNIT_TEST the hidraw backend refuses the real
# sysfs and /dev trees. Tests that want emulated devices plug them in-process (devsim).
# NO_AT_BRIDGE keeps GTK, in a test and in the programs it starts, from looking up an
# accessibility bus: on a loaded machine that lookup held a program's start for over a minute.
function(ondrel_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE ONDREL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    ondrel_use_pch(${name} test)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT ONDREL_UNIT_TEST=1
                   ENVIRONMENT_MODIFICATION NO_AT_BRIDGE=set:1)
endfunction()

# ondrel_add_benchmark(NAME SOURCES ... [DEPS ...]): a Google Benchmark binary; never run by CI.
function(ondrel_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

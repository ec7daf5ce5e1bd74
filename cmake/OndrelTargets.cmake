# Helpers shared by every folder's CMakeLists.txt.

# ondrel_add_library(NAME SOURCES ... [DEPS ...]): a static library of one folder; its public
# include root is the repository root, so code includes "platform/base/Event.h" and the like.
function(ondrel_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# ondrel_add_test(NAME SOURCES ... [DEPS ...]): one GoogleTest binary, its cases listed in CTest.
# Unit tests never reach real devices: under ONDREL_UNIT_TEST the hidraw backend refuses the real
# sysfs and /dev trees. Tests that want emulated devices plug them in-process (devsim).
function(ondrel_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE ONDREL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT ONDREL_UNIT_TEST=1)
endfunction()

# ondrel_add_benchmark(NAME SOURCES ... [DEPS ...]): a Google Benchmark binary; never run by CI.
function(ondrel_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

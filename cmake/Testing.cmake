# Tests, fuzzers and benchmarks. Each belongs to an area, a folder such as xserver/core, by which scripts/test and
# scripts/bench select it.
enable_testing()

if(SUITE_TESTS)
  set(googletest /usr/src/googletest/googletest)
  add_library(gtest STATIC EXCLUDE_FROM_ALL ${googletest}/src/gtest-all.cc)
  add_library(gtest_main STATIC EXCLUDE_FROM_ALL ${googletest}/src/gtest_main.cc)
  target_include_directories(gtest SYSTEM PUBLIC ${googletest}/include /usr/src/googletest/googlemock/include
                                          PRIVATE ${googletest})
  target_compile_options(gtest PRIVATE -O1 -w)
  target_link_libraries(gtest_main PUBLIC gtest)
endif()

# Records rows of areas.txt, "KIND AREA/ PRESET TARGET": what to build for a test or a bench, or which benchmark to run.
function(_suite_index kind area preset)
  foreach(target IN LISTS ARGN)
    set_property(GLOBAL APPEND_STRING PROPERTY SUITE_AREAS "${kind} ${area}/ ${preset} ${target}\n")
  endforeach()
endfunction()

function(suite_write_area_index)
  get_property(rows GLOBAL PROPERTY SUITE_AREAS)
  file(WRITE ${PROJECT_BINARY_DIR}/areas.txt "${rows}")
endfunction()

function(_suite_add_check name kind area)
  _suite_sources(sources)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${arg_DEPENDS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  cmake_path(GET PROJECT_BINARY_DIR FILENAME preset)
  _suite_index(${kind} ${area} ${preset} ${name})
  _suite_index(${kind} ${area} win64 ${arg_RUNS})
  if(arg_RUNS OR WIN32)
    _suite_index(${kind} ${area} win64 desktop_agent)
  endif()
  # Building a Windows check alone builds what it starts or loads: the programs it runs, and the probe that it puts
  # into them. A native one reaches these in the other build, through the index above.
  if(WIN32)
    add_dependencies(${name} desktop_probe ${arg_RUNS})
  endif()
endfunction()

# suite_test(NAME [WINDOWS] [RUNS win64-targets...] [SHARDS n] [RESOURCES folders...] [BESIDE files...] ...)
# A GoogleTest program, by default from tests/*_test.cpp. It is built natively, with sanitizers, or with WINDOWS as a
# Windows program. RUNS names the programs and DLLs that it starts or loads. A test that uses Wine gets a new prefix;
# SHARDS splits a slow one over several, which run in parallel. BESIDE names files of the programs' folder that the
# test takes from its own folder, as the program that it stands in for does: the test then lies in a folder of its
# own with copies of them, so that what a test writes beside itself meets no other test.
function(suite_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOWS" "SHARDS" "SOURCES;EXCLUDE;DEPENDS;RUNS;RESOURCES;BESIDE")
  if(NOT SUITE_TESTS OR (arg_WINDOWS AND NOT WIN32) OR (NOT arg_WINDOWS AND NOT SUITE_SANITIZE))
    return()
  endif()
  if(NOT arg_SOURCES)
    set(arg_SOURCES tests/*_test.cpp)
  endif()
  if(NOT arg_SHARDS)
    set(arg_SHARDS 1)
  endif()
  cmake_path(RELATIVE_PATH CMAKE_CURRENT_SOURCE_DIR BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE area)
  _suite_add_check(${name} test ${area})
  target_link_libraries(${name} PRIVATE testing gtest_main)
  target_compile_options(${name} PRIVATE -O0 -Wno-sign-compare)

  if(arg_BESIDE)
    set(folder ${PROJECT_BINARY_DIR}/bin/${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder})
    add_custom_target(${name}_files
                      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${arg_BESIDE} ${folder}
                      WORKING_DIRECTORY ${SUITE_DIST})
    if(arg_RUNS)
      add_dependencies(${name}_files ${arg_RUNS})
    endif()
    add_dependencies(${name} ${name}_files)
  endif()

  set(command $<TARGET_FILE:${name}>)
  if(WIN32)
    target_compile_options(${name} PRIVATE -Wa,-mbig-obj)
    _suite_add_resources(${name} PROGRAM)
    list(PREPEND command wine)
  endif()
  if(WIN32 OR arg_RUNS)
    list(PREPEND command ${PROJECT_SOURCE_DIR}/scripts/in-prefix)
  endif()
  foreach(shard RANGE 1 ${arg_SHARDS})
    math(EXPR index "${shard} - 1")
    add_test(NAME ${area}/${name}.${shard} COMMAND ${command})
    set_tests_properties(${area}/${name}.${shard} PROPERTIES TIMEOUT 600 ENVIRONMENT
      "SUITE_ROOT=${PROJECT_SOURCE_DIR};GTEST_TOTAL_SHARDS=${arg_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# suite_fuzzer(NAME AREA folder ...)
# A libFuzzer program from NAME.cpp. The tests run it briefly; fuzz/README.md says how to run it for longer.
function(suite_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "AREA" "SOURCES;DEPENDS")
  if(NOT SUITE_SANITIZE)
    return()
  endif()
  list(APPEND arg_SOURCES ${name}.cpp)
  _suite_add_check(${name} test ${arg_AREA})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME ${arg_AREA}/${name} COMMAND ${name} -seed=1 -runs=2000 -max_total_time=10)
endfunction()

# suite_benchmark(NAME AREA folder [WINDOWS] [RUNS win64-targets...] ...)
# A program from NAME.cpp that prints its results with bench/ratio.h. Native ones are optimised, without sanitizers.
function(suite_benchmark name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOWS" "AREA" "SOURCES;DEPENDS;RUNS")
  if(NOT SUITE_TESTS OR SUITE_SANITIZE OR (arg_WINDOWS AND NOT WIN32) OR (WIN32 AND NOT arg_WINDOWS))
    return()
  endif()
  list(APPEND arg_SOURCES ${name}.cpp)
  _suite_add_check(${name} bench ${arg_AREA})
  cmake_path(GET PROJECT_BINARY_DIR FILENAME preset)
  _suite_index(run ${arg_AREA} ${preset} ${name}${CMAKE_EXECUTABLE_SUFFIX})
  target_link_libraries(${name} PRIVATE testing)
endfunction()

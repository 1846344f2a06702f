# The functions with which each folder describes what it builds.
#
# Common arguments:
#   SOURCES  files or patterns. The default is every .cpp in the folder and its subfolders, apart from tests/ and from
#            subfolders that have a CMakeLists.txt of their own.
#   EXCLUDE  files or patterns to take out of the sources.
#   DEPENDS  targets and system libraries to link.
#
# A function does nothing in a preset that cannot build its target; guard further commands with if(TARGET name).

set(SUITE_DIST ${PROJECT_BINARY_DIR}/dist)
set(SUITE_CMAKE_FOLDER ${CMAKE_CURRENT_LIST_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Testing.cmake)

# Builds all that goes into the dist folder.
add_custom_target(dist)

function(_suite_expand out)
  set(files)
  foreach(pattern IN LISTS ARGN)
    if(pattern MATCHES "[*]")
      file(GLOB_RECURSE matches CONFIGURE_DEPENDS ${pattern})
      list(APPEND files ${matches})
    else()
      cmake_path(ABSOLUTE_PATH pattern NORMALIZE)
      list(APPEND files ${pattern})
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Resolves the caller's arg_SOURCES and arg_EXCLUDE.
function(_suite_sources out)
  if(arg_SOURCES)
    _suite_expand(sources ${arg_SOURCES})
  else()
    _suite_expand(sources *.cpp)
    file(GLOB_RECURSE nested RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CMakeLists.txt)
    list(REMOVE_ITEM nested CMakeLists.txt)
    list(TRANSFORM nested REPLACE "CMakeLists.txt$" "")
    foreach(folder IN LISTS nested ITEMS "(.*/)?tests/")
      list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
    endforeach()
  endif()
  _suite_expand(excluded ${arg_EXCLUDE})
  list(REMOVE_ITEM sources ${excluded})
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# suite_library(NAME [PORTABLE | NATIVE] ...)
# A static library for Windows. A PORTABLE one includes no Windows header and is built natively too; a NATIVE one is
# built only natively.
function(suite_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "PORTABLE;NATIVE" "" "SOURCES;EXCLUDE;DEPENDS")
  if((WIN32 AND arg_NATIVE) OR NOT (WIN32 OR arg_PORTABLE OR arg_NATIVE))
    return()
  endif()
  _suite_sources(sources)
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${arg_DEPENDS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS})
  set_target_properties(${name} PROPERTIES LINK_INTERFACE_MULTIPLICITY 3)
  if(SUITE_SANITIZE AND arg_PORTABLE)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# Gives a program or DLL its resources and its place: the dist folder, or bin/ for one that only tests use.
function(_suite_finish_module name kind)
  target_link_libraries(${name} PRIVATE ${arg_DEPENDS})
  if(arg_FOR_TESTS)
    set(folder ${PROJECT_BINARY_DIR}/bin)
  else()
    set(folder ${SUITE_DIST}/${arg_FOLDER})
    add_dependencies(dist ${name})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder})
  if(arg_FILE)
    cmake_path(GET arg_FILE STEM LAST_ONLY stem)
    cmake_path(GET arg_FILE EXTENSION LAST_ONLY extension)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${stem} SUFFIX ${extension})
  endif()
  if(arg_NEEDS)
    add_dependencies(${name} ${arg_NEEDS})
  endif()
  if(kind STREQUAL PROGRAM AND NOT arg_FOR_TESTS)
    _suite_add_resources(${name} ${kind} FALLBACK_ICON)
  else()
    _suite_add_resources(${name} ${kind})
  endif()
endfunction()

macro(_suite_parse_module_arguments)
  cmake_parse_arguments(arg "CONSOLE;FOR_TESTS" "DESCRIPTION;FILE;FOLDER;EXPORTS"
                        "SOURCES;EXCLUDE;DEPENDS;RESOURCES;NEEDS" ${ARGN})
  if(NOT WIN32 OR (arg_FOR_TESTS AND NOT SUITE_TESTS))
    return()
  endif()
endmacro()

# suite_program(NAME DESCRIPTION text [CONSOLE] [FOR_TESTS] [FILE name.ext] [FOLDER subfolder]
#               [RESOURCES folders...] [NEEDS targets...] ...)
# A Windows program with version information, a manifest and an icon: its own if RESOURCES has one, else the suite's.
# RESOURCES is explained in Resources.cmake. NEEDS names what it loads at run time (language libraries, DLLs, data),
# so that building the program builds these too.
function(suite_program name)
  _suite_parse_module_arguments(${ARGN})
  _suite_sources(sources)
  add_executable(${name} ${sources})
  if(NOT arg_CONSOLE)
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  _suite_finish_module(${name} PROGRAM)
endfunction()

# suite_dll(NAME DESCRIPTION text [EXPORTS file.def] ...), otherwise as suite_program.
function(suite_dll name)
  _suite_parse_module_arguments(${ARGN})
  _suite_sources(sources)
  add_library(${name} SHARED ${sources} ${arg_EXPORTS})
  target_link_options(${name} PRIVATE -Wl,--exclude-all-symbols)
  _suite_finish_module(${name} LIBRARY)
  if(arg_EXPORTS AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    _suite_decorated_import_library(${name} ${arg_EXPORTS})
  endif()
endfunction()

# On 32 bits, lets callers link to the plain names of a DLL's WINAPI functions; see ImportLibrary.cmake.
function(_suite_decorated_import_library name exports)
  find_program(SUITE_DLLTOOL ${MINGW_TARGET}-dlltool REQUIRED)
  cmake_path(ABSOLUTE_PATH exports NORMALIZE)
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  target_link_options(${name} PRIVATE -Wl,-Map,${map})
  add_custom_command(
    TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DDEF=${exports} -DMAP=${map} -DDLL=$<TARGET_FILE_NAME:${name}>
            -DLIB=$<TARGET_LINKER_FILE:${name}> -DDLLTOOL=${SUITE_DLLTOOL} -P ${SUITE_CMAKE_FOLDER}/ImportLibrary.cmake
    VERBATIM)
endfunction()

# suite_language_library(NAME DESCRIPTION text FILE name.ext [FOLDER subfolder] RESOURCES folders...)
# A DLL that holds only resources.
function(suite_language_library name)
  _suite_parse_module_arguments(${ARGN})
  add_library(${name} SHARED)
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_link_options(${name} PRIVATE -nostdlib -Wl,--entry=0)
  _suite_finish_module(${name} LIBRARY)
endfunction()

# suite_data(NAME FILES files... [FOLDER subfolder])
# Copies files into the dist folder.
function(suite_data name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "FILES")
  if(NOT WIN32)
    return()
  endif()
  _suite_expand(files ${arg_FILES})
  foreach(file IN LISTS files)
    cmake_path(GET file FILENAME leaf)
    cmake_path(APPEND SUITE_DIST ${arg_FOLDER} ${leaf} OUTPUT_VARIABLE copy)
    add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy} DEPENDS ${file})
    list(APPEND copies ${copy})
  endforeach()
  add_custom_target(${name} ALL DEPENDS ${copies})
  add_dependencies(dist ${name})
endfunction()

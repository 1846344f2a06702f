# Rewrites a 32-bit DLL's import library so that callers can link to it by the functions' own names.
#
# The suite's DLLs export plain names, while a 32-bit WINAPI function's symbol ends in "@n"; the import library
# that the linker writes has plain names too, so a caller's "Function@8" would not be found. The linker map of the
# DLL gives each exported function's decorated name; dlltool then writes the import library from them.
#
#   cmake -DDEF=exports.def -DMAP=name.map -DDLL=name.dll -DLIB=libname.dll.a -DDLLTOOL=... -P ImportLibrary.cmake

file(STRINGS ${MAP} mapLines REGEX "^ +0x[0-9a-fA-F]+ +[^ ]+@[0-9]+$")
foreach(line IN LISTS mapLines)
  string(REGEX REPLACE "^ +0x[0-9a-fA-F]+ +_?([^ @]+)@([0-9]+)$" "\\1;\\2" symbol "${line}")
  list(GET symbol 0 symbolName)
  list(GET symbol 1 argumentBytes)
  set("stack_${symbolName}" ${argumentBytes})
endforeach()

file(STRINGS ${DEF} defLines)
set(decorated "")
foreach(line IN LISTS defLines)
  # "  Name @4 NONAME" or "  Alias = Name @5"; other lines stay as they are.
  if(line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)([ \t]*=[ \t]*([A-Za-z_][A-Za-z0-9_]*))?(.*)$")
    set(exported ${CMAKE_MATCH_1})
    set(internal ${CMAKE_MATCH_3})
    set(rest "${CMAKE_MATCH_4}")
    if(NOT internal)
      set(internal ${exported})
    endif()
    if(DEFINED "stack_${internal}" AND NOT exported MATCHES "^(EXPORTS|LIBRARY|NAME)$")
      set(line "  ${exported}@${stack_${internal}}${rest}")
    elseif(NOT exported MATCHES "^(EXPORTS|LIBRARY|NAME)$")
      set(line "  ${exported}${rest}")
    endif()
  endif()
  string(APPEND decorated "${line}\n")
endforeach()
if(NOT decorated MATCHES "(^|\n)LIBRARY")
  string(PREPEND decorated "LIBRARY ${DLL}\n")
endif()

set(decoratedDef ${MAP}.def)
file(WRITE ${decoratedDef} "${decorated}")
execute_process(COMMAND ${DLLTOOL} --kill-at --input-def ${decoratedDef} --output-lib ${LIB} --dllname ${DLL}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot write the import library ${LIB}")
endif()

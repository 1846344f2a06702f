# Resources of programs and DLLs.
#
# Every .rc file in a module's RESOURCES folders is compiled into it, after <windows.h> and <commctrl.h>; it includes
# other headers from the repository's root, and is UTF-8. Pictures are kept as text and converted at build time, so a
# script names the converted file:
#   NAME.icon.svg       -> "NAME.ico"  (16, 32 and 48 pixels)
#   NAME.bitmap.svg     -> "NAME.bmp"  (24 bits; what is transparent becomes the button face, C0C0C0)
#   NAME.bitmap-N.svg   -> "NAME.bmp"  (the same with a colour table of at most N entries)
#   NAME.cursor-X-Y.svg -> "NAME.cur"  (32 pixels, hot spot at X, Y)
#   NAME.animation.svg  -> "NAME.avi"  (a clip of its groups frame-1, frame-2, ..., for an animation control)
# A NAME.mc there is compiled into a message table, which a script takes in with #include "NAME.rc".

set(SUITE_TYPE_LIBRARIES ${PROJECT_BINARY_DIR}/generated/typelib)

function(_suite_convert_resource source folder out)
  cmake_path(GET source STEM stem)
  if(source MATCHES "[.]mc$")
    set(made ${folder}/${stem}.rc)
    set(command ${MINGW_TARGET}-windmc -b -U -h ${folder} -r ${folder} ${source})
  elseif(source MATCHES "[.](icon|bitmap|cursor)[-0-9]*[.]svg$")
    set(extension_icon ico)
    set(extension_bitmap bmp)
    set(extension_cursor cur)
    set(made ${folder}/${stem}.${extension_${CMAKE_MATCH_1}})
    set(command ${PROJECT_SOURCE_DIR}/cmake/convert-picture ${source} ${made})
  elseif(source MATCHES "[.]animation[.]svg$")
    set(made ${folder}/${stem}.avi)
    set(command ${PROJECT_SOURCE_DIR}/cmake/make-animation ${source} ${made})
  else()
    set(${out} ${source} PARENT_SCOPE)
    return()
  endif()
  add_custom_command(OUTPUT ${made} COMMAND ${command} DEPENDS ${source})
  set(${out} ${made} PARENT_SCOPE)
endfunction()

# The icon of a program that brings none of its own. Resources are listed names first and then by rising number, so
# this one, with the highest number, comes after any icon that the program has; Windows shows the first.
set(SUITE_PROGRAM_ICON ${PROJECT_BINARY_DIR}/generated/program.ico)
add_custom_command(OUTPUT ${SUITE_PROGRAM_ICON}
                   COMMAND ${PROJECT_SOURCE_DIR}/cmake/convert-picture ${PROJECT_SOURCE_DIR}/cmake/program.icon.svg
                           ${SUITE_PROGRAM_ICON}
                   DEPENDS ${PROJECT_SOURCE_DIR}/cmake/program.icon.svg ${PROJECT_SOURCE_DIR}/cmake/convert-picture)
add_custom_target(suite_program_icon DEPENDS ${SUITE_PROGRAM_ICON})

# _suite_add_resources(NAME PROGRAM|LIBRARY [FALLBACK_ICON])
function(_suite_add_resources name kind)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.resources)
  set(search -I${work} -I${PROJECT_SOURCE_DIR} -I${PROJECT_BINARY_DIR}/generated -I${SUITE_TYPE_LIBRARIES})
  set(includes "")
  set(inputs ${PROJECT_SOURCE_DIR}/cmake/suite.manifest)
  foreach(folder IN LISTS arg_RESOURCES)
    cmake_path(ABSOLUTE_PATH folder NORMALIZE)
    list(APPEND search -I${folder})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*)
    foreach(file IN LISTS files)
      if(file MATCHES "[.]rc$")
        string(APPEND includes "#include \"${file}\"\n")
      endif()
      _suite_convert_resource(${file} ${work} input)
      list(APPEND inputs ${input})
    endforeach()
  endforeach()

  set(fallback_icon "")
  if("FALLBACK_ICON" IN_LIST ARGN)
    set(fallback_icon "32767 ICON \"${SUITE_PROGRAM_ICON}\"")
    list(APPEND inputs ${SUITE_PROGRAM_ICON})
    add_dependencies(${name} suite_program_icon)
  endif()

  configure_file(${PROJECT_SOURCE_DIR}/cmake/module.rc.in ${work}/module.rc @ONLY)
  add_custom_command(
    OUTPUT ${work}/module.o
    COMMAND ${CMAKE_CXX_COMPILER} -xc -DRC_INVOKED ${search} -M -MT ${work}/module.o -MF module.d module.rc
    COMMAND ${MINGW_TARGET}-windres --codepage=65001 ${search} module.rc module.o
    DEPENDS ${work}/module.rc ${inputs}
    DEPFILE ${work}/module.d
    WORKING_DIRECTORY ${work})
  target_sources(${name} PRIVATE ${work}/module.o)
  set_property(TARGET ${name} PROPERTY SUITE_RESOURCE_OBJECT ${work}/module.o)
endfunction()

# suite_type_library(NAME IDL file [EMBED_IN module])
# Compiles an interface description to "NAME.tlb" and to the header "typelib/NAME.h"; link NAME to use the header. The
# module named by EMBED_IN, made earlier in the same folder, can then have the resource line: 1 TYPELIB "NAME.tlb".
function(suite_type_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "IDL;EMBED_IN" "")
  if(NOT WIN32)
    return()
  endif()
  cmake_path(ABSOLUTE_PATH arg_IDL)
  set(stem ${SUITE_TYPE_LIBRARIES}/${name})
  file(MAKE_DIRECTORY ${SUITE_TYPE_LIBRARIES})
  math(EXPR bits "${CMAKE_SIZEOF_VOID_P} * 8")
  set(widl ${MINGW_TARGET}-widl --win${bits} -I${PROJECT_SOURCE_DIR} -I/usr/include/wine/wine/windows
           -L/usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
  add_custom_command(OUTPUT ${stem}.tlb ${stem}.h
                     COMMAND ${widl} -t -o ${stem}.tlb ${arg_IDL}
                     COMMAND ${widl} -h -o ${stem}.h ${arg_IDL}
                     DEPENDS ${arg_IDL})
  add_library(${name} INTERFACE ${stem}.h)
  if(arg_EMBED_IN)
    get_property(object TARGET ${arg_EMBED_IN} PROPERTY SUITE_RESOURCE_OBJECT)
    add_custom_command(OUTPUT ${object} APPEND DEPENDS ${stem}.tlb)
    add_dependencies(${arg_EMBED_IN} ${name})
  endif()
endfunction()

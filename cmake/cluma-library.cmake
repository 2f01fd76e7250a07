# Every folder of the project is a library (or two: a portable one and its "_win32" one) that
# shows its users only its own headers. Each folder gets an include root of its own in the
# build folder, holding one link named after the folder, so that "discovery/subnet_probe.h"
# is found only by targets that link the discovery library: an include across the plan fails
# to build instead of compiling by accident.

set(CLUMA_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

# The include root of a folder of the source tree (relative to the top, such as src/push or
# agent); made on first use.
function(cluma_include_root folder out_var)
  get_filename_component(name ${folder} NAME)
  set(root ${CLUMA_INCLUDE_ROOTS}/${name})
  if(NOT EXISTS ${root}/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${name} SYMBOLIC)
  endif()
  set(${out_var} ${root} PARENT_SCOPE)
endfunction()

# cluma_library(NAME [OBJECT|INTERFACE] [FOLDER folder] SOURCES file... LINKS target...
#               [PRIVATE_LINKS target...])
# A library of the current folder (or of FOLDER, relative to the current one): its sources, the folder's include root for itself and
# its users, and the libraries it builds on (which its users see too).
function(cluma_library name)
  cmake_parse_arguments(arg "OBJECT;INTERFACE" "FOLDER" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${arg_FOLDER})
  cluma_include_root(${folder} root)
  if(arg_INTERFACE)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${arg_LINKS})
    return()
  endif()
  if(arg_OBJECT)
    add_library(${name} OBJECT ${arg_SOURCES})
  else()
    add_library(${name} STATIC ${arg_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${arg_LINKS} PRIVATE ${arg_PRIVATE_LINKS})
endfunction()

# The folder's include root for a program built from the folder's own files.
function(cluma_program_includes target)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  cluma_include_root(${folder} root)
  target_include_directories(${target} PRIVATE ${root})
endfunction()

if(WIN32)
  set(CLUMA_KIND win32)
else()
  set(CLUMA_KIND posix)
endif()

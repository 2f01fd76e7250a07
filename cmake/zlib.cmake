# zlib as the target ZLIB::ZLIB. Natively it is Debian's zlib1g-dev; for Windows the static
# library of Debian's libz-mingw-w64-dev, the same one the MinGW build of LibVNCServer links.
if(TARGET ZLIB::ZLIB)
  return()
endif()

if(WIN32)
  find_path(CLUMA_ZLIB_INCLUDE_DIR zlib.h)
  find_library(CLUMA_ZLIB_LIBRARY NAMES libz.a)
  if(NOT CLUMA_ZLIB_INCLUDE_DIR OR NOT CLUMA_ZLIB_LIBRARY)
    message(FATAL_ERROR "zlib for ${MINGW_PREFIX} is missing: install Debian's libz-mingw-w64-dev")
  endif()
  add_library(ZLIB::ZLIB STATIC IMPORTED)
  set_target_properties(ZLIB::ZLIB PROPERTIES
    IMPORTED_LOCATION ${CLUMA_ZLIB_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${CLUMA_ZLIB_INCLUDE_DIR})
else()
  find_package(ZLIB)
  if(NOT ZLIB_FOUND)
    message(FATAL_ERROR "zlib is missing: install Debian's zlib1g-dev")
  endif()
endif()

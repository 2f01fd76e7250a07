# libsodium, the crypto library, as the target Sodium::sodium. Natively it is Debian's
# libsodium-dev; for Windows it is the static build that scripts/crypto-library makes from
# Debian's source package under build/third-party/<triple>/, outside the MinGW system root.
if(TARGET Sodium::sodium)
  return()
endif()

if(WIN32)
  get_filename_component(CLUMA_SODIUM_PREFIX
                         ${CMAKE_CURRENT_LIST_DIR}/../build/third-party/${MINGW_PREFIX} ABSOLUTE)
  find_path(SODIUM_INCLUDE_DIR sodium.h PATHS ${CLUMA_SODIUM_PREFIX}/include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_library(SODIUM_LIBRARY NAMES libsodium.a PATHS ${CLUMA_SODIUM_PREFIX}/lib
               NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT SODIUM_INCLUDE_DIR OR NOT SODIUM_LIBRARY)
    message(FATAL_ERROR "libsodium for ${MINGW_PREFIX} is not built yet: run scripts/crypto-library")
  endif()
  add_library(Sodium::sodium STATIC IMPORTED)
  # Without SODIUM_STATIC the headers declare every function as imported from a DLL.
  # randombytes draws from RtlGenRandom (SystemFunction036), which advapi32 exports; the
  # library asks for it by a #pragma that only Microsoft's linker reads.
  set_target_properties(Sodium::sodium PROPERTIES
    IMPORTED_LOCATION ${SODIUM_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${SODIUM_INCLUDE_DIR}
    INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC
    INTERFACE_LINK_LIBRARIES advapi32)
else()
  find_path(SODIUM_INCLUDE_DIR sodium.h)
  # The static library: the Linux agent is handed to schools as one file.
  find_library(SODIUM_LIBRARY NAMES libsodium.a sodium)
  if(NOT SODIUM_INCLUDE_DIR OR NOT SODIUM_LIBRARY)
    message(FATAL_ERROR "libsodium is missing: install Debian's libsodium-dev")
  endif()
  add_library(Sodium::sodium UNKNOWN IMPORTED)
  set_target_properties(Sodium::sodium PROPERTIES
    IMPORTED_LOCATION ${SODIUM_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${SODIUM_INCLUDE_DIR})
endif()

# The plan the build must keep (docs: the design's drawing), checked when the build is
# configured and compiled:
# - each library of ours links exactly the libraries of ours the plan allows it, nothing else
#   of ours, and a portable library no Windows GUI library: a link across the plan stops the
#   configuration with the offending pair named;
# - in the Windows builds, every portable header compiles alone with MinGW and without
#   <windows.h> (one translation unit per header, built with the rest): a portable header
#   that brings <windows.h> in, or needs an include it does not make, fails the build.

# library: the libraries of ours it may link (directly). Each is listed; "-" for none.
set(CLUMA_PLAN
  "cluma_platform: -"
  "cluma_room: cluma_platform"
  "cluma_keyed: cluma_platform"
  "cluma_show: cluma_platform"
  "cluma_discovery: cluma_room cluma_platform"
  "cluma_push: cluma_discovery cluma_room cluma_platform"
  "cluma_colour: -"
  "cluma_node: cluma_room cluma_keyed cluma_platform"
  "cluma_remote: cluma_room cluma_keyed cluma_platform"
  "cluma_wall: cluma_remote cluma_room"
  "cluma_console: cluma_keyed cluma_discovery"
  "cluma_app: -"
  "cluma_agent_lib: cluma_node"
  "cluma_ask_core: cluma_node"
  "cluma_viewer_core: cluma_remote cluma_room cluma_platform"
  "cluma_screen_lib: cluma_node cluma_show"
  "cluma_screen_win32: cluma_screen_lib cluma_node"
  "cluma_setup_text: cluma_discovery"
  "cluma_resource_ids: -"
  "cluma_resources: cluma_resource_ids"
  "cluma_framework: cluma_platform"
  "cluma_framework_winmain: cluma_framework"
  "cluma_controls: cluma_framework"
  "cluma_colour_win32: cluma_colour cluma_framework cluma_resource_ids"
  "cluma_discovery_win32: cluma_discovery cluma_framework cluma_resource_ids"
  "cluma_push_win32: cluma_push"
  "cluma_wall_win32: cluma_wall cluma_remote cluma_keyed cluma_show cluma_framework"
  "cluma_console_win32: cluma_console cluma_wall_win32 cluma_push cluma_controls cluma_colour_win32 cluma_discovery_win32 cluma_room cluma_keyed cluma_framework cluma_resource_ids"
  "cluma_app_win32: cluma_app cluma_console_win32 cluma_push_win32 cluma_discovery_win32 cluma_framework cluma_resource_ids")

# Libraries that draw windows; only the Windows side of the plan may link them (shell32, which
# names the system's folders, is not one).
set(CLUMA_GUI_LIBRARIES user32 gdi32 gdiplus comctl32 ole32 comdlg32 uxtheme)
# The portable libraries: their headers are compiled alone with MinGW.
set(CLUMA_PORTABLE_LIBRARIES cluma_platform cluma_room cluma_keyed cluma_show cluma_discovery
    cluma_push cluma_colour cluma_node cluma_remote cluma_wall cluma_console cluma_app cluma_agent_lib cluma_ask_core
    cluma_viewer_core cluma_screen_lib cluma_setup_text)

function(cluma_check_plan)
  foreach(entry IN LISTS CLUMA_PLAN)
    string(REGEX MATCH "^([a-z0-9_]+): (.*)$" matched "${entry}")
    set(library ${CMAKE_MATCH_1})
    string(REPLACE " " ";" allowed "${CMAKE_MATCH_2}")
    list(APPEND planned ${library})
    if(TARGET ${library})
      get_target_property(links ${library} INTERFACE_LINK_LIBRARIES) # what its users see too
      get_target_property(own ${library} LINK_LIBRARIES)
      foreach(link IN LISTS links own)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(link MATCHES "^cluma_" AND NOT link IN_LIST allowed)
          message(FATAL_ERROR "The plan does not let ${library} link ${link}")
        elseif(link IN_LIST CLUMA_GUI_LIBRARIES AND library IN_LIST CLUMA_PORTABLE_LIBRARIES)
          message(FATAL_ERROR "${library} is portable and may not link the window library ${link}")
        endif()
      endforeach()
    endif()
  endforeach()
  # A library of ours outside the tests that the plan does not name has no place in it yet.
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(target MATCHES "^cluma_" AND type MATCHES "LIBRARY" AND NOT target IN_LIST planned
         AND NOT folder MATCHES "/(tests|bench)(/|$)")
        message(FATAL_ERROR "${target} (${folder}) is not in the plan (cmake/plan-check.cmake)")
      endif()
    endforeach()
    get_property(inner DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${inner})
  endwhile()
endfunction()

# One object library per portable library whose sources are its folder's headers, each alone
# in a translation unit that fails when <windows.h> came in. Window classes (named after the
# class: C..., ...Dlg, ...App, ...Wnd) and *_win32 headers are Windows' by design.
function(cluma_check_headers_alone)
  foreach(library IN LISTS CLUMA_PORTABLE_LIBRARIES)
    if(NOT TARGET ${library})
      continue()
    endif()
    get_target_property(folder ${library} SOURCE_DIR)
    get_filename_component(name ${folder} NAME)
    file(GLOB headers RELATIVE ${folder} ${folder}/*.h)
    get_target_property(sources ${library} SOURCES)
    set(units)
    foreach(header IN LISTS headers)
      if(header MATCHES "_win32\\.h$" OR header MATCHES "^(C[A-Z].*|.*(Dlg|App|Wnd))\\.h$")
        continue()
      endif()
      get_filename_component(stem ${header} NAME_WE)
      # A folder may hold more than one library: a header whose source another one builds is
      # that one's to check, with what that one links.
      if(EXISTS ${folder}/${stem}.cpp AND NOT "${stem}.cpp" IN_LIST sources)
        continue()
      endif()
      set(unit ${CMAKE_BINARY_DIR}/headers-alone/${name}/${stem}.cpp)
      set(text "#include \"${name}/${header}\"\n#if defined(_WINDOWS_) || defined(_INC_WINDOWS)\n#error \"${name}/${header} brings in <windows.h>\"\n#endif\n")
      if(EXISTS ${unit})
        file(READ ${unit} old)
      endif()
      if(NOT old STREQUAL text)
        file(WRITE ${unit} "${text}")
      endif()
      list(APPEND units ${unit})
    endforeach()
    if(units)
      add_library(${library}_headers_alone OBJECT ${units})
      target_link_libraries(${library}_headers_alone PRIVATE ${library})
    endif()
  endforeach()
endfunction()

cluma_check_plan()
if(WIN32)
  cluma_check_headers_alone()
endif()

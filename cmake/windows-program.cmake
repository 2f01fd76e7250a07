# Every Windows program the project ships carries an application manifest and version
# information, both written from one template each in res/program/ with the program's name,
# its description and the project's version.
#
#   cluma_windows_program(TARGET DESCRIPTION text [WINDOWS] [DPI unaware|system|per-monitor])
#
# WINDOWS   the program shows windows: they get version 6 of the common controls.
# DPI       how its windows meet a screen of more than 96 dots per inch:
#             unaware      Windows enlarges them as pictures (soft, but laid out as drawn);
#             system       it sizes them for the main screen's dpi itself;
#             per-monitor  it sizes them for each monitor's dpi itself, and sees every screen
#                          in its physical pixels (Windows 10 from 1703 on; before that,
#                          per monitor on 8.1 and for the main screen on 7 and 8).
#           Without DPI the program says nothing of it (a program without windows).
# Outside Windows builds it does nothing, so that programs built for both may call it.

set(CLUMA_PROGRAM_TEMPLATES ${CMAKE_CURRENT_LIST_DIR}/../res/program)

# The licence's copyright line, for every program's version information.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../LICENSE _cluma_copyright REGEX "^Copyright "
     LIMIT_COUNT 1)
string(CONCAT CLUMA_LEGAL_COPYRIGHT "${_cluma_copyright}. Free software under the GNU General "
              "Public License, version 2 or any later version (GPL-2.0-or-later).")

set(_cluma_common_controls [=[
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
                        processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
    </dependentAssembly>
  </dependency>
]=])
# Laid out in pixels, Windows enlarges the window as a whole; from Windows 10 1703 on, GDI
# scaling draws its text and lines at the monitor's own resolution instead of stretching a
# picture of them (crisp on a 125 or 150 % laptop; at 100 % nothing changes).
set(_cluma_dpi_unaware [=[
  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">false</dpiAware>
      <gdiScaling xmlns="http://schemas.microsoft.com/SMI/2017/WindowsSettings">true</gdiScaling>
    </windowsSettings>
  </application>
]=])
set(_cluma_dpi_system [=[
  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>
    </windowsSettings>
  </application>
]=])
# Windows 7 and 8 read "true/pm" as system aware, 8.1 as per monitor; Windows 10 from 1607 on
# reads dpiAwareness instead, and takes the first of its values it knows.
set(_cluma_dpi_per-monitor [=[
  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>
      <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>
    </windowsSettings>
  </application>
]=])

function(cluma_windows_program target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOWS" "DESCRIPTION;DPI" "")
  if(NOT arg_DESCRIPTION OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "cluma_windows_program(${target} DESCRIPTION text [WINDOWS] [DPI kind])")
  endif()
  set(CLUMA_MANIFEST_EXTRAS "")
  if(arg_WINDOWS)
    string(APPEND CLUMA_MANIFEST_EXTRAS "${_cluma_common_controls}")
  endif()
  if(arg_DPI)
    if(NOT DEFINED _cluma_dpi_${arg_DPI})
      message(FATAL_ERROR "${target}: DPI ${arg_DPI} is none of unaware, system, per-monitor")
    endif()
    string(APPEND CLUMA_MANIFEST_EXTRAS "${_cluma_dpi_${arg_DPI}}")
  endif()

  set(CLUMA_PROGRAM_NAME ${target})
  set(CLUMA_PROGRAM_FILE ${target}${CMAKE_EXECUTABLE_SUFFIX})
  set(CLUMA_PROGRAM_DESCRIPTION "${arg_DESCRIPTION}")
  # Windows' versions have four numbers; the project's missing ones are 0.
  set(numbers)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND numbers 0)
    else()
      list(APPEND numbers ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN numbers "." CLUMA_VERSION_QUAD)
  list(JOIN numbers "," CLUMA_VERSION_COMMAS)

  set(folder ${CMAKE_CURRENT_BINARY_DIR}/program-${target})
  set(CLUMA_PROGRAM_MANIFEST ${folder}/${target}.manifest)
  configure_file(${CLUMA_PROGRAM_TEMPLATES}/program.manifest.in ${CLUMA_PROGRAM_MANIFEST} @ONLY)
  configure_file(${CLUMA_PROGRAM_TEMPLATES}/program.rc.in ${folder}/${target}_program.rc @ONLY)
  target_sources(${target} PRIVATE ${folder}/${target}_program.rc)
  # windres does not say which files a script reads.
  set_source_files_properties(${folder}/${target}_program.rc PROPERTIES OBJECT_DEPENDS
                              ${CLUMA_PROGRAM_MANIFEST})
endfunction()

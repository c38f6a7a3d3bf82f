# The resources of a Windows program: its application manifest, the icon and
# the version information, compiled with the mingw-w64 resource compiler
# from the templates in packaging/windows.
#
#   show_windows_resources(TARGET DESCRIPTION "..." [LEVEL asInvoker] [DPI_UNAWARE])
#
# LEVEL is the manifest's requested execution level: asInvoker for every
# program here (the installer and the uninstaller ask for administrator
# rights themselves, only when the show they handle is installed for all
# users; a fixed level would prompt every user every time).
#
# Every program is per-monitor DPI aware but those marked DPI_UNAWARE:
# showmaker's toolkit (FLTK 1.3) draws at 96 dots per inch whatever the
# screen, so on a scaled screen the system enlarges its window instead of
# leaving it small.
enable_language(RC)

function(show_windows_resources target)
  cmake_parse_arguments(RES "DPI_UNAWARE" "DESCRIPTION;LEVEL" "" ${ARGN})
  if(NOT RES_LEVEL)
    set(RES_LEVEL asInvoker)
  endif()
  get_target_property(suffix ${target} SUFFIX)
  if(NOT suffix)
    set(suffix ".exe")
  endif()
  get_target_property(output ${target} OUTPUT_NAME)
  if(NOT output)
    set(output ${target})
  endif()
  set(SHOW_RES_NAME ${target})
  set(SHOW_RES_FILE "${output}${suffix}")
  set(SHOW_RES_DESCRIPTION "${RES_DESCRIPTION}")
  set(SHOW_RES_LEVEL ${RES_LEVEL})
  if(RES_DPI_UNAWARE)
    set(SHOW_RES_DPI_AWARE false)
    set(SHOW_RES_DPI_AWARENESS unaware)
  else()
    set(SHOW_RES_DPI_AWARE true/pm)
    set(SHOW_RES_DPI_AWARENESS "PerMonitorV2, PerMonitor")
  endif()
  set(SHOW_RES_COPYRIGHT "Copyright (c) 2026 The showsaver developers")
  set(SHOW_RES_VERSION4 "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(SHOW_RES_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(SHOW_RES_ICON "${PROJECT_SOURCE_DIR}/packaging/icons/showsaver.ico")
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}-resources")
  set(SHOW_RES_MANIFEST "${dir}/${target}.manifest")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/Program.manifest.in" "${SHOW_RES_MANIFEST}" @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/Program.rc.in" "${dir}/${target}.rc" @ONLY)
  target_sources(${target} PRIVATE "${dir}/${target}.rc")
  # The compiled resources follow the icon and the manifest.
  set_source_files_properties("${dir}/${target}.rc" PROPERTIES
                              OBJECT_DEPENDS "${SHOW_RES_ICON};${SHOW_RES_MANIFEST}")
endfunction()

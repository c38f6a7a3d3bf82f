# The Windows programs in one zip for a Windows user who makes shows:
#
#   cpack --config build/win64/CPackConfig.cmake -B build/package
#     -> build/package/showsaver-<version>-win64.zip
#
# One folder that needs nothing installed: showmaker.exe (a window) and
# showpack.exe (at the command prompt) make a show and its NAME-setup.exe
# from the showsaver.scr, showuninst.exe and showsetup.exe beside them.
install(TARGETS showsaver showuninst showpack showsetup showmaker RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME showsaver)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)

# Install rules and the Debian package.
#
#   cmake --install build/dev --prefix /usr/local     programs, manual pages, demo
#   cpack --config build/dev/CPackConfig.cmake -G DEB    showsaver_<version>_amd64.deb
include(GNUInstallDirs)

install(TARGETS showsaver showuninst showpack showrender showmaker showidle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripping install (--strip, and cpack) strips as Debian does: cmake's own
# strip leaves the compiler's notes (.comment) in the programs.
foreach(program showsaver showuninst showpack showrender showmaker showidle)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\" COMMAND_ERROR_IS_FATAL ANY)
  endif()")
endforeach()

# Manual pages, compressed as Debian keeps them.
set(SHOW_MAN_PAGES showsaver showuninst showpack showrender showmaker showidle)
set(show_man_outputs)
foreach(page ${SHOW_MAN_PAGES})
  set(src ${PROJECT_SOURCE_DIR}/docs/man/${page}.1)
  set(out ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${src} > ${out}
    DEPENDS ${src} VERBATIM)
  list(APPEND show_man_outputs ${out})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${show_man_outputs})
install(FILES ${show_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# showmaker in the desktop's menu, with the project's icon.
install(FILES packaging/showmaker.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/icons/showsaver.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

# The idle service's systemd user unit (not enabled: `showidle use` starts
# the service for the user who chooses a show). ExecStart names the program
# without a folder, which systemd finds in /usr/bin and /usr/local/bin alike.
install(FILES packaging/showidle.service DESTINATION lib/systemd/user)

# The demo: its description and the script that builds it with the installed programs.
install(FILES demo/demo.json DESTINATION ${CMAKE_INSTALL_DATADIR}/showsaver/demo)
install(PROGRAMS scripts/make-demo.sh DESTINATION ${CMAKE_INSTALL_DATADIR}/showsaver/demo)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package's changelog, in Debian's format and compressed as Debian keeps it
# (a native package: changelog.gz). Its first entry names the version above.
set(show_changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${show_changelog}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${show_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(changelog ALL DEPENDS ${show_changelog})
install(FILES ${show_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package. Libraries the programs link come from dpkg-shlibdeps;
# the rest is what they open at run time without linking it: the fonts that
# the show's font names map to, the General MIDI sound font, and fluidsynth,
# which SDL2_mixer loads only when a MIDI file plays.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME showsaver)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The project has no public mail address yet: example.org is a reserved
# domain (RFC 2606) that reaches nobody. The same maintainer signs
# packaging/changelog; both change together once there is a real address.
set(CPACK_PACKAGE_CONTACT "showsaver developers <showsaver-dev@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "slide-show screen saver for X11")
# The summary line comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY; cpack indents these lines,
# which stay within 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A show is a ring of still pictures brought onto the screen by one of twenty
transition effects, with an optional title screen, captions and background
music. The package holds the screen saver, the uninstaller of a show, the
authoring tool showpack, which builds a show from a folder of photographs or
a JSON description, the window showmaker, which makes one without a
terminal, the off-screen renderer showrender, and showidle, the idle service
that starts the chosen show when a Linux session is idle.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core, timgm6mb-soundfont | fluid-soundfont-gm, libfluidsynth3")
# The demo show is made of its photographs.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mate-backgrounds")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
include(CPack)

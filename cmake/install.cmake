# Installation: the engine, the launcher and the authors' tools in bin, a
# manual page and a bash completion for every program with a help text (both
# made from that text at build time), the desktop entry with the MIME type of
# a game's _CONFIG.QRX, and the icon. CPack makes a Debian package of it whose
# dependencies dpkg-shlibdeps finds among Debian's library packages.
include(GNUInstallDirs)

set(QUOR_INSTALLED_PROGRAMS quor quor-launcher quor-headless quorc quordc quor-arc quor-pic quor-wady
    quor-config quor-save quor-build)
install(TARGETS ${QUOR_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The launcher takes no arguments (it starts ./lisandre and passes nothing
# on), so it has no help text to make a page from.
set(QUOR_HELP_PROGRAMS
  "quor:play a visual-novel game folder"
  "quor-headless:play a game folder without a window"
  "quorc:compile script sources"
  "quordc:turn compiled scripts back into sources"
  "quor-arc:list, extract, pack and verify resource archives"
  "quor-pic:convert between PNG files and picture entries"
  "quor-wady:make and decode WADY music streams"
  "quor-config:build and dump the game configuration file"
  "quor-save:read save files"
  "quor-build:build a game folder from its sources")

# Programs of several commands show every command's options with --help-all.
set(QUOR_SUBCOMMAND_PROGRAMS quor-arc quor-pic quor-wady quor-config quor-save)

find_program(HELP2MAN help2man REQUIRED)
set(QUOR_GENERATED_DOCS "")
foreach(entry ${QUOR_HELP_PROGRAMS})
  string(REGEX MATCH "^([^:]+):(.*)$" _ "${entry}")
  set(program ${CMAKE_MATCH_1})
  set(summary ${CMAKE_MATCH_2})
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  set(completion ${CMAKE_BINARY_DIR}/completions/${program})
  set(help_option --help)
  if(program IN_LIST QUOR_SUBCOMMAND_PROGRAMS)
    set(help_option --help-all)
  endif()
  # Run by name from its own folder, so that the page shows "quor-arc", not the build path.
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env "PATH=$<TARGET_FILE_DIR:${program}>:/usr/bin:/bin"
            ${HELP2MAN} --no-info --no-discard-stderr --version-string=${PROJECT_VERSION} --help-option=${help_option}
            "--name=${summary}" --output=${page} ${program}
    DEPENDS ${program}
    COMMENT "Manual page of ${program}")
  add_custom_command(
    OUTPUT ${completion}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program} -DOUT=${completion}
            -P ${CMAKE_SOURCE_DIR}/cmake/completion.cmake
    DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/completion.cmake
    COMMENT "Bash completion of ${program}")
  list(APPEND QUOR_GENERATED_DOCS ${page} ${completion})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endforeach()
add_custom_target(quor_program_docs ALL DEPENDS ${QUOR_GENERATED_DOCS})

install(FILES ${CMAKE_SOURCE_DIR}/packaging/quor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quor-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME quor.xml)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quor.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quor)
set(CPACK_PACKAGE_VENDOR "quor")
set(CPACK_PACKAGE_CONTACT "quor maintainers <quor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "engine for script-driven visual-novel games, with its authors' tools")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Japanese text needs a Japanese font; the engine finds it through fontconfig.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, fonts-ipafont-mincho, xdg-utils")
include(CPack)

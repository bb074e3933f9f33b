# `cmake --install` lays Vestra out as a Linux program: the two programs, the
# desktop entry and its icons, the manual pages, the documents and the demo game.
# `cpack` (or the `package` target) wraps the same layout in a .deb.
include(GNUInstallDirs)

set(packaging ${PROJECT_SOURCE_DIR}/packaging)

# The desktop entry and the manual pages name installed places, so they are
# filled in at install time, under the prefix the install is given.
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(VESTRA_DEMO_DIR \"\${prefix}/${CMAKE_INSTALL_DATADIR}/vestra/demo\")
  set(VESTRA_DOC_DIR \"\${prefix}/${CMAKE_INSTALL_DOCDIR}\")
  set(VESTRA_VERSION ${PROJECT_VERSION})
  string(MD5 tag \"\$ENV{DESTDIR}\${prefix}\")
  set(staged ${CMAKE_BINARY_DIR}/packaging/\${tag})
  configure_file(${packaging}/vestra.desktop.in \${staged}/vestra.desktop @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/vestra.6 \${staged}/vestra.6 @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/vsa.1 \${staged}/vsa.1 @ONLY)
  file(INSTALL \${staged}/vestra.desktop DESTINATION \${prefix}/${CMAKE_INSTALL_DATADIR}/applications)
  file(INSTALL \${staged}/vestra.6 DESTINATION \${prefix}/${CMAKE_INSTALL_MANDIR}/man6)
  file(INSTALL \${staged}/vsa.1 DESTINATION \${prefix}/${CMAKE_INSTALL_MANDIR}/man1)
  file(REMOVE_RECURSE \${staged})
")

install(TARGETS vestra vsa RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The movie player the game starts for each movie, found from the game's own place.
install(TARGETS vestra-movie RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/vestra)
install(FILES ${packaging}/vestra.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 256)
  install(FILES ${packaging}/vestra-${size}.png RENAME vestra.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/docs/headless.md ${PROJECT_SOURCE_DIR}/docs/vsa.md
  ${PROJECT_SOURCE_DIR}/docs/authoring.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/demo-game/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vestra/demo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vestra)
set(CPACK_PACKAGE_VENDOR "Vestra")
set(CPACK_PACKAGE_CONTACT "Vestra developers <vestra@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player of script-driven Japanese visual-novel games")
set(CPACK_PACKAGE_DESCRIPTION
  "Vestra plays games made of .vsa archives (Shift-JIS scripts, packed and JPEG pictures,\
 WADY and Ogg sounds, animations) in a window or full screen, with the original runtime's\
 save files. It comes with vsa, the archive tool, and a demo game.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The engine draws its text with a Japanese face found through fontconfig.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
# The movie player opens FFmpeg's libraries when a movie plays, so nothing links
# them and the package tools cannot see them: without them movies are skipped.
set(ffmpeg_packages)
foreach(lib avformat avcodec avutil swscale swresample)
  string(REGEX MATCH "^[0-9]+" major "${FFMPEG_lib${lib}_VERSION}")
  list(APPEND ffmpeg_packages "lib${lib}${major}")
endforeach()
list(JOIN ffmpeg_packages ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

# What `cmake --install` puts where a desktop finds it, and the .deb that cpack
# makes of the same files.
#
#   bin/vostrel, bin/vostrel-capture
#   share/applications/vostrel.desktop
#   share/icons/hicolor/NxN/apps/vostrel.png   (drawn by the build, assets/picture)
#   share/doc/vostrel/                          (README, licences, the fonts' acknowledgements)
include(GNUInstallDirs)

install(TARGETS vostrel vostrel-capture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vostrel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN ITEMS 16 32 48 64 128 256)
  install(FILES ${CMAKE_BINARY_DIR}/icons/vostrel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vostrel.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
              ${CMAKE_SOURCE_DIR}/packaging/FILE_ID.DIZ
              ${CMAKE_SOURCE_DIR}/assets/drawings/HERSHEY-FONTS.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pictures the README shows, beside it as in the repository.
install(FILES ${CMAKE_SOURCE_DIR}/docs/dialog.png ${CMAKE_SOURCE_DIR}/docs/drawings.png
              ${CMAKE_SOURCE_DIR}/docs/show.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# Debian looks for the licence terms under this name.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vostrel)
set(CPACK_PACKAGE_VENDOR Brasmo)
set(CPACK_PACKAGE_CONTACT Brasmo)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time demo of hand-drawn line animations with music")
set(CPACK_PACKAGE_DESCRIPTION "\
Vostrel, by Brasmo for Presmund 3 (2006): a small setup dialog, then a 57 second
show of hand-drawn line animations that boil with jitter, drawn with OpenGL and
locked to its own music. Escape quits, F1 switches between fullscreen and a
window. vostrel-capture renders the show offline to PNG frames or, with ffmpeg,
to a video.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The Depends line is what the executables link, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL opens the OpenGL libraries with dlopen, which dpkg-shlibdeps cannot see:
# libGL for GLX on X11, libEGL on Wayland and offscreen (the capture). Without
# them a fresh system shows "Error Creating OpenGL Window". They bring Mesa.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1")
# The dialog's labels are laid out for Tahoma, read at run time from fonts-wine;
# without it they fall back to another sans. ffmpeg makes the capture's videos.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wine)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
include(CPack)

# What `cmake --install` puts where a desktop finds it, and the .deb that cpack
# makes of the same files. Debian files a demo under games, and a games
# package keeps its programs in games/ beside bin/ and its manual pages in
# sections 6 (the demo) and 1 (the tools):
#
#   games/vostrel, games/vostrel-capture, games/punktrita    (VOSTREL_GAMESDIR)
#   share/applications/se.brasmo.vostrel.desktop            (Exec= the installed path)
#   share/metainfo/se.brasmo.vostrel.metainfo.xml           (AppStream)
#   share/icons/hicolor/NxN/apps/vostrel.png                (drawn by the build, assets/picture)
#   share/man/man6/vostrel.6.gz, share/man/man1/{vostrel-capture,punktrita}.1.gz
#   share/doc/vostrel/                                      (README, licences, copyright, changelog)
include(GNUInstallDirs)

set(VOSTREL_GAMESDIR games CACHE STRING
    "Where the programs go, under the prefix (Debian keeps games in games/, on every user's PATH)")
set(VOSTREL_MAINTAINER "Brasmo <brasmo@vostrel.invalid>" CACHE STRING
    "The .deb's Maintainer, as \"Name <address>\"")
set(VOSTREL_SCREENSHOT_URL "https://vostrel.invalid/docs" CACHE STRING
    "Where docs/dialog.png and docs/show.png are published, for the AppStream screenshots")

set(app_id se.brasmo.vostrel)
set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(man_pages vostrel.6 vostrel-capture.1 punktrita.1)

# The changelog's newest entry and the manual pages' headers name the version:
# a release with a stale one is refused here rather than shipped.
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^vostrel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog: its newest entry is not for ${PROJECT_VERSION}; add one")
endif()
foreach(page IN LISTS man_pages)
  file(STRINGS ${packaging}/man/${page} header REGEX "^\\.TH " LIMIT_COUNT 1)
  if(NOT header MATCHES "\"Vostrel ${PROJECT_VERSION}\"")
    message(FATAL_ERROR "packaging/man/${page}: its .TH line does not name Vostrel ${PROJECT_VERSION}")
  endif()
endforeach()

# Debian wants manual pages and the changelog compressed to the maximum and
# without a time stamp, so the package's bytes do not depend on when it was made.
set(compressed_dir ${CMAKE_BINARY_DIR}/packaging)
set(compressed)
foreach(source IN ITEMS ${man_pages} changelog)
  if(source STREQUAL "changelog")
    set(input ${CMAKE_SOURCE_DIR}/debian/changelog)
  else()
    set(input ${packaging}/man/${source})
  endif()
  add_custom_command(OUTPUT ${compressed_dir}/${source}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed_dir}
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${input} ${compressed_dir}/${source}.gz
    DEPENDS ${input}
    VERBATIM)
  list(APPEND compressed ${compressed_dir}/${source}.gz)
endforeach()
add_custom_target(vostrel_packaging_files ALL DEPENDS ${compressed})

configure_file(${packaging}/${app_id}.metainfo.xml.in ${compressed_dir}/${app_id}.metainfo.xml @ONLY)

install(TARGETS vostrel vostrel-capture punktrita RUNTIME DESTINATION ${VOSTREL_GAMESDIR})
install(FILES ${compressed_dir}/vostrel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${compressed_dir}/vostrel-capture.1.gz ${compressed_dir}/punktrita.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${compressed_dir}/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The desktop entry starts the program by its installed path: a desktop
# session's PATH does not always hold games/. The prefix is known only when
# installing (cpack installs under /usr, a user perhaps under ~/.local).
install(CODE "
  set(entry_dir \"${CMAKE_BINARY_DIR}/packaging/desktop-entry\")
  file(READ \"${packaging}/${app_id}.desktop\" entry)
  string(REPLACE \"\\nExec=vostrel\\n\"
                 \"\\nExec=\${CMAKE_INSTALL_PREFIX}/${VOSTREL_GAMESDIR}/vostrel\\n\" entry \"\${entry}\")
  if(NOT entry MATCHES \"\\nExec=/\")
    message(FATAL_ERROR \"${app_id}.desktop: no Exec=vostrel line to give the installed path\")
  endif()
  file(WRITE \"\${entry_dir}/${app_id}.desktop\" \"\${entry}\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
       TYPE FILE FILES \"\${entry_dir}/${app_id}.desktop\")
")
foreach(size IN ITEMS 16 32 48 64 128 256)
  install(FILES ${CMAKE_BINARY_DIR}/icons/vostrel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vostrel.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
              ${packaging}/FILE_ID.DIZ
              ${CMAKE_SOURCE_DIR}/assets/drawings/HERSHEY-FONTS.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pictures the README shows, beside it as in the repository.
install(FILES ${CMAKE_SOURCE_DIR}/docs/dialog.png ${CMAKE_SOURCE_DIR}/docs/drawings.png
              ${CMAKE_SOURCE_DIR}/docs/show.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# Debian looks for the licence terms and a native package's changelog under these names.
install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright ${compressed_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vostrel)
set(CPACK_PACKAGE_VENDOR Brasmo)
set(CPACK_PACKAGE_CONTACT "${VOSTREL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VOSTREL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time demo of hand-drawn line animations with music")
# Lines of at most 80 columns; dpkg shows them as they are.
set(CPACK_PACKAGE_DESCRIPTION "\
Vostrel, by Brasmo for Presmund 3 (2006): a small setup dialog, then a
57 second show of hand-drawn line animations that boil with jitter, drawn
with OpenGL and locked to its own music. Escape quits, F1 switches between
fullscreen and a window.
.
vostrel-capture renders the show offline to PNG frames or, with ffmpeg, to
a video; punktrita compiles and inspects the line drawings.")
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
# without it they fall back to another sans. ffmpeg makes the capture's videos,
# and punktrita build draws lettering with the Hershey fonts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wine)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ffmpeg, hershey-fonts-data")
include(CPack)

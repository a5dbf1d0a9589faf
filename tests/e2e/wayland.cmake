# The program under Wayland: Debian's weston, headless (no input devices) and
# nested in Xvfb with its X11 backend (a seat, so keys can be typed), each with
# XWayland for the FLTK dialog.
if(TARGET vostrel AND TARGET vostrel-show-fixtures)
  vostrel_test(NAME wayland.headless KIND session TIMEOUT ${e2e_test_timeout}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/wayland-session.sh --
            ${CMAKE_CURRENT_LIST_DIR}/wayland_headless.sh $<TARGET_FILE:vostrel>
            $<TARGET_FILE:vostrel-show-fixtures> ${show_music_seconds}
    PROPERTIES PROCESSORS 2 RESOURCE_LOCK timing ENVIRONMENT "${e2e_quiet}")
endif()
# Fullscreen, F1 to a window and back, Escape: on SDL's Wayland driver and on
# XWayland (what SDL picks by itself when DISPLAY is set).
if(TARGET vostrel)
  foreach(driver IN ITEMS wayland x11)
    vostrel_test(NAME wayland.fullscreen_toggle_${driver} KIND session TIMEOUT ${e2e_test_timeout}
      COMMAND ${CMAKE_CURRENT_LIST_DIR}/wayland-session.sh --nested --
              ${CMAKE_CURRENT_LIST_DIR}/wayland_fullscreen_toggle.sh $<TARGET_FILE:vostrel> ${driver}
      PROPERTIES PROCESSORS 2 ENVIRONMENT "${e2e_show_env}")
  endforeach()
endif()

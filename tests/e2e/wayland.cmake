# The program under Wayland: Debian's weston, headless (no input devices) and
# nested in Xvfb with its X11 backend (a seat, so keys can be typed), each with
# XWayland for the FLTK dialog.
if(TARGET vostrel AND TARGET vostrel-show-fixtures)
  add_test(NAME e2e.wayland_headless
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/wayland-session.sh --
            ${CMAKE_CURRENT_LIST_DIR}/wayland_headless.sh $<TARGET_FILE:vostrel>
            $<TARGET_FILE:vostrel-show-fixtures> ${show_music_seconds})
  set_tests_properties(e2e.wayland_headless PROPERTIES TIMEOUT 120 LABELS e2e)
endif()
if(TARGET vostrel)
  add_test(NAME e2e.wayland_native_fullscreen_toggle
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/wayland-session.sh --nested --
            ${CMAKE_CURRENT_LIST_DIR}/wayland_native.sh $<TARGET_FILE:vostrel>)
  set_tests_properties(e2e.wayland_native_fullscreen_toggle PROPERTIES TIMEOUT 120 LABELS e2e)
endif()

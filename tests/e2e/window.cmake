# The real window under Xvfb with openbox: tests/e2e/window_*.sh, each run
# through xvfb-session.sh.
add_library(vostrel_swap_counter MODULE swap_counter.c)
target_link_libraries(vostrel_swap_counter PRIVATE PkgConfig::SDL2 ${CMAKE_DL_LIBS})

add_executable(fullscreen_probe fullscreen_probe.cpp)
target_link_libraries(fullscreen_probe PRIVATE vostrel_glwindow vostrel_assets)

# The framework's own path when there is no setup dialog: a 320 x 240 window
# playing the real show. The window tests drive this rather than the dialog.
add_executable(vostrel-windowed ${CMAKE_CURRENT_LIST_DIR}/show_run.cpp)
target_link_libraries(vostrel-windowed PRIVATE vostrel_demo vostrel_assets)

set(window_session ${CMAKE_CURRENT_SOURCE_DIR}/xvfb-session.sh)
set(window_env ${e2e_quiet}
  VOSTREL=$<TARGET_FILE:vostrel-windowed>
  SWAP_COUNTER=$<TARGET_FILE:vostrel_swap_counter>
  FULLSCREEN_PROBE=$<TARGET_FILE:fullscreen_probe>
  SHOTS=${CMAKE_BINARY_DIR}/screenshots)

foreach(script IN ITEMS title_and_frames close minimise f1_toggle)
  vostrel_test(NAME window.${script} KIND session TIMEOUT ${e2e_test_timeout}
    COMMAND ${window_session} bash ${CMAKE_CURRENT_SOURCE_DIR}/window_${script}.sh
    PROPERTIES PROCESSORS 2 ENVIRONMENT "${window_env}")
endforeach()

vostrel_test(NAME window.fullscreen_mode KIND session TIMEOUT ${e2e_test_timeout}
  COMMAND ${window_session} --mode 640x480@60 --mode 800x600@75
          bash ${CMAKE_CURRENT_SOURCE_DIR}/window_fullscreen_mode.sh
  PROPERTIES PROCESSORS 2 ENVIRONMENT "${window_env}")

# The X resources a client holds, for the soak test's counts after each toggle.
pkg_check_modules(XRES REQUIRED IMPORTED_TARGET xres x11)
add_executable(x_resources x_resources.c)
target_link_libraries(x_resources PRIVATE PkgConfig::XRES)

# Faults of the platform on the real executable under Xvfb: no sound device, a
# display without OpenGL, SIGTERM during the fullscreen show. A missing resource,
# a refused mode and SIGINT are tested with the dialog (dialog.cmake).
pkg_check_modules(XFIXES REQUIRED IMPORTED_TARGET xfixes x11)
add_executable(cursor_shown ${CMAKE_CURRENT_LIST_DIR}/cursor_shown.cpp)
target_link_libraries(cursor_shown PRIVATE PkgConfig::XFIXES)

set(fault_modes --mode 1024x768@60 --mode 800x600@75 --mode 640x480@60)
vostrel_test(NAME fault.no_sound KIND session TIMEOUT ${e2e_test_timeout}
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/xvfb-session.sh ${fault_modes} --
          ${CMAKE_CURRENT_LIST_DIR}/fault_no_sound.sh $<TARGET_FILE:vostrel>
  PROPERTIES PROCESSORS 2 ENVIRONMENT "${e2e_show_env}")
vostrel_test(NAME fault.no_gl KIND session TIMEOUT ${e2e_test_timeout}
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/xvfb-session.sh --no-glx ${fault_modes} --
          ${CMAKE_CURRENT_LIST_DIR}/fault_no_gl.sh $<TARGET_FILE:vostrel>
  PROPERTIES ENVIRONMENT "${e2e_show_env}")
vostrel_test(NAME fault.sigterm_show KIND session TIMEOUT ${e2e_test_timeout}
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/xvfb-session.sh ${fault_modes} --
          ${CMAKE_CURRENT_LIST_DIR}/fault_sigterm_show.sh $<TARGET_FILE:vostrel>
          $<TARGET_FILE:cursor_shown>
  PROPERTIES PROCESSORS 2 ENVIRONMENT "${e2e_show_env}")

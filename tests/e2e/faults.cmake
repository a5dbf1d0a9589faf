# Faults of the platform on the real executable under Xvfb: no sound device, a
# display without OpenGL, SIGTERM during the fullscreen show. A missing resource,
# a refused mode and SIGINT are tested with the dialog (dialog.cmake).
pkg_check_modules(XFIXES REQUIRED IMPORTED_TARGET xfixes x11)
add_executable(cursor_shown ${CMAKE_CURRENT_LIST_DIR}/cursor_shown.cpp)
target_link_libraries(cursor_shown PRIVATE PkgConfig::XFIXES)

set(fault_modes --mode 1024x768@60 --mode 800x600@75 --mode 640x480@60)
add_test(NAME e2e_fault_no_sound
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/xvfb-session.sh ${e2e_session_timeout} ${fault_modes} --
          ${CMAKE_CURRENT_LIST_DIR}/fault_no_sound.sh $<TARGET_FILE:vostrel>)
add_test(NAME e2e_fault_no_gl
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/xvfb-session.sh ${e2e_session_timeout} --no-glx ${fault_modes} --
          ${CMAKE_CURRENT_LIST_DIR}/fault_no_gl.sh $<TARGET_FILE:vostrel>)
add_test(NAME e2e_fault_sigterm_show
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/xvfb-session.sh ${e2e_session_timeout} ${fault_modes} --
          ${CMAKE_CURRENT_LIST_DIR}/fault_sigterm_show.sh $<TARGET_FILE:vostrel>
          $<TARGET_FILE:cursor_shown>)
set_tests_properties(e2e_fault_no_sound e2e_fault_no_gl e2e_fault_sigterm_show
  PROPERTIES TIMEOUT ${e2e_test_timeout} LABELS e2e ENVIRONMENT "${e2e_show_env}")
set_tests_properties(e2e_fault_no_sound e2e_fault_sigterm_show PROPERTIES PROCESSORS 2)

# The session scripts themselves: stopped by a signal, with or without a reader
# of their output, they leave nothing running. (Label "sessions": nothing of
# ours is built into them, so the sanitized build does not run them again.)
add_test(NAME e2e_session_cleanup COMMAND ${CMAKE_SOURCE_DIR}/tests/harness/session_cleanup.sh)
set_tests_properties(e2e_session_cleanup PROPERTIES TIMEOUT 600 LABELS "e2e;sessions")

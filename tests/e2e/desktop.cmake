# The program on a desktop: the dialog gone before the show, quit signals at
# awkward moments, the fullscreen show losing focus, and a show that dies in
# fullscreen. Real executable under Xvfb with openbox.
foreach(script IN ITEMS dialog_withdrawn signals focus_loss mode_guard signal_box)
  if(script STREQUAL "signal_box")
    set(modes "")  # no usable mode: the fullscreen switch is refused with a box
  else()
    set(modes --mode 1024x768@60 --mode 800x600@75 --mode 640x480@60)
  endif()
  vostrel_test(NAME desktop.${script} KIND session TIMEOUT ${e2e_test_timeout}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/xvfb-session.sh ${modes} --
            ${CMAKE_CURRENT_SOURCE_DIR}/desktop_${script}.sh $<TARGET_FILE:vostrel>
    PROPERTIES PROCESSORS 2 ENVIRONMENT "${e2e_show_env}")
endforeach()

# The setup dialog and the program entry, on the real executable under Xvfb
# with openbox. Plain Xvfb lists one mode at 0 Hz, which the catalogue drops:
# most tests add real modes so that the list is not empty.
set(dialog_modes --mode 1024x768@60 --mode 800x600@75 --mode 640x480@60)
add_executable(vostrel_missing_resource dialog_missing_resource_main.cpp)
target_link_libraries(vostrel_missing_resource PRIVATE vostrel_app vostrel_assets)

foreach(script IN ITEMS window escape close_box enter windowed signals refused_mode)
  if(script STREQUAL "refused_mode")
    set(modes "")
  else()
    set(modes ${dialog_modes})
  endif()
  set(cores 1)
  if(script MATCHES "^(enter|windowed|signals|refused_mode)$")  # these start the show
    set(cores 2)
  endif()
  vostrel_test(NAME dialog.${script} KIND session TIMEOUT ${e2e_test_timeout}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/xvfb-session.sh ${modes} --
            ${CMAKE_CURRENT_SOURCE_DIR}/dialog_${script}.sh $<TARGET_FILE:vostrel>
    PROPERTIES PROCESSORS ${cores} ENVIRONMENT "${e2e_show_env}")
endforeach()

vostrel_test(NAME dialog.missing_resource KIND session TIMEOUT ${e2e_test_timeout}
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/xvfb-session.sh ${dialog_modes} --
          ${CMAKE_CURRENT_SOURCE_DIR}/dialog_missing_resource.sh
          $<TARGET_FILE:vostrel_missing_resource>
  PROPERTIES ENVIRONMENT "${e2e_show_env}")

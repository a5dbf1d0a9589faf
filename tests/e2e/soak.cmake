# The soak test: one whole show under Xvfb with 100 F1 toggles and no sound
# device. It runs the program with a clock probe (the same run sequence and show,
# plus a log of every frame's music time and DemoClock) and lasts as long as the
# music, about a minute.
add_executable(vostrel-clock-probe ${CMAKE_CURRENT_LIST_DIR}/clock_probe_main.cpp)
target_link_libraries(vostrel-clock-probe PRIVATE vostrel_app vostrel_demo vostrel_assets)

vostrel_test(NAME soak.f1_toggles KIND measure TIMEOUT 600
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/xvfb-session.sh
          --mode 1024x768@60 --mode 800x600@75 --mode 640x480@60 --
          ${CMAKE_CURRENT_LIST_DIR}/soak.sh $<TARGET_FILE:vostrel-clock-probe>
          ${CMAKE_CURRENT_LIST_DIR}/soak_check.py ${VOSTREL_RESOURCE_DIR}/MP3_MUSIK
  PROPERTIES PROCESSORS 2
    ENVIRONMENT "${e2e_show_env};X_RESOURCES=$<TARGET_FILE:x_resources>")

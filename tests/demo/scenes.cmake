# The scene routines, through the GL recorder with small fixture animations and a
# fake audio system.
vostrel_gtest(scenes_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scenes_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/globals_for_scene_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scenes_choreography_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scenes_shake_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scenes_sound_cue_test.cpp
  LIBS vostrel_scenes vostrel_platform_fakes)

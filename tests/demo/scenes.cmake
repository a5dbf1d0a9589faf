# The scene routines, through the GL recorder with small fixture animations and a
# fake audio system. The fixtures are built in memory, so the resource table is
# empty; the show's globals come from the demo's start-up (vostrel_demo).
vostrel_resource_table(scenes_test_resources DIR ${CMAKE_CURRENT_LIST_DIR} NAMES)

vostrel_gtest(scenes_tests KIND unit AREA scenes
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scenes_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scenes_choreography_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scenes_shake_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scenes_sound_cue_test.cpp
  LIBS vostrel_scenes vostrel_demo scenes_test_resources vostrel_platform_fakes)

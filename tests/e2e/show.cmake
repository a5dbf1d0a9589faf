# The show from start to end: through the framework with the real audio layer
# (which falls back to a silent clock on a machine without a sound device), and
# offline through vostrel-capture with the show's own assets.

# Fixture assets with music of a few seconds, so the run is short.
set(show_fixture_dir ${CMAKE_CURRENT_BINARY_DIR}/show_fixtures)
set(show_music_seconds 3)
set(show_anim_names
  ANIMS_FARLITET ANIMS_GETEN ANIMS_BRASMOLOGO ANIMS_NAKENTJEJ ANIMS_KATT ANIMS_BLOMMA
  ANIMS_BAA ANIMS_VOSTREL ANIMS_ADEMOBY ANIMS_CREDITS ANIMS_GREETS ANIMS_BRASMO)
list(TRANSFORM show_anim_names PREPEND ${show_fixture_dir}/ OUTPUT_VARIABLE show_fixture_files)
add_custom_command(
  OUTPUT ${show_fixture_files} ${show_fixture_dir}/MP3_MUSIK ${show_fixture_dir}/WAV_BAA
  COMMAND ${CMAKE_COMMAND} -E make_directory ${show_fixture_dir}
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/demo/make_fixtures.py ${show_fixture_dir}
  COMMAND sox -q -n -r 44100 -c 2 -b 16 ${show_fixture_dir}/music.wav
          synth ${show_music_seconds} sine 220 vol 0.2
  COMMAND lame --quiet -b 192 ${show_fixture_dir}/music.wav ${show_fixture_dir}/MP3_MUSIK
  COMMAND sox -q -n -r 8000 -c 1 -b 16 -t wav ${show_fixture_dir}/WAV_BAA synth 1.7 sine 300 vol 0.3
  DEPENDS ${CMAKE_SOURCE_DIR}/tests/demo/make_fixtures.py
  COMMENT "Short show fixtures")
add_custom_target(show_fixtures DEPENDS ${show_fixture_files} ${show_fixture_dir}/MP3_MUSIK)
list(TRANSFORM show_fixture_files REPLACE "^.*/" "" OUTPUT_VARIABLE show_fixture_names)
vostrel_resource_table(show_fixture_resources
  DIR ${show_fixture_dir}
  NAMES ${show_fixture_names} MP3_MUSIK WAV_BAA
  DEPENDS show_fixtures)

add_executable(vostrel-show-fixtures ${CMAKE_CURRENT_LIST_DIR}/show_run.cpp)
target_link_libraries(vostrel-show-fixtures PRIVATE vostrel_demo show_fixture_resources)
# Offscreen, and run again by the sanitized build: the framework's real loop.
# Its bound (the music's length, up to 10 s late) is loose enough for that; the
# lock keeps a timing test's neighbours from making it late.
vostrel_test(NAME show.plays_to_the_end_of_its_music KIND gl TIMEOUT 90
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/show_plays_to_end.sh $<TARGET_FILE:vostrel-show-fixtures>
          ${show_music_seconds}
  PROPERTIES PROCESSORS 2 RESOURCE_LOCK timing ENVIRONMENT "${e2e_quiet}")

# With the show's own drawings and music: a frame in the middle of the show is
# repeatable byte for byte.
if(EXISTS ${CMAKE_SOURCE_DIR}/assets/drawings/assets.cmake AND
   EXISTS ${CMAKE_SOURCE_DIR}/assets/music/assets.cmake)
  vostrel_test(NAME show.capture_is_repeatable KIND gl
    COMMAND ${CMAKE_SOURCE_DIR}/tests/demo/capture_twice.sh $<TARGET_FILE:vostrel-capture>
            ${CMAKE_CURRENT_BINARY_DIR}/show_capture_twice
    TIMEOUT 120)
endif()

# The whole-show modes of the capture tool, with the demo's 57 s fixture music.
vostrel_test(NAME show.capture_modes KIND gl
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/show_capture_modes.sh $<TARGET_FILE:vostrel-capture-fixtures>
          ${CMAKE_CURRENT_BINARY_DIR}/show_capture_modes 57
  TIMEOUT 120 PROPERTIES PROCESSORS 2)

# The video capture at the standard a party screen or a video site expects, with
# the show's own assets: short stretches, so the tests stay quick.
if(TARGET vostrel-capture AND EXISTS ${CMAKE_SOURCE_DIR}/assets/drawings/assets.cmake
   AND EXISTS ${CMAKE_SOURCE_DIR}/assets/music/assets.cmake)
  # Default size and rate around the sound effect's cue: the streams' formats,
  # the exact frame count, and the effect mixed over the music.
  vostrel_test(NAME capture.standard KIND gl
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/capture_standard.sh $<TARGET_FILE:vostrel-capture>
            ${VOSTREL_RESOURCE_DIR}/MP3_MUSIK ${CMAKE_CURRENT_BINARY_DIR}/capture_standard
    TIMEOUT 300 PROPERTIES PROCESSORS 2)
  # Frame n of a video is the show at n * 1000 / fps ms: the same pictures as the
  # PNG frames and the single-frame capture, in step.
  vostrel_test(NAME capture.frames_in_step KIND gl
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/capture_frames.sh $<TARGET_FILE:vostrel-capture>
            ${CMAKE_CURRENT_BINARY_DIR}/capture_frames
    TIMEOUT 300 PROPERTIES PROCESSORS 2)
  # --help, --version, and one line with exit code 2 for each kind of mistake.
  vostrel_test(NAME capture.command_line KIND unit
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/capture_command_line.sh $<TARGET_FILE:vostrel-capture>
            ${CMAKE_CURRENT_BINARY_DIR}/capture_command_line
    TIMEOUT 120)
endif()

# The choreography end to end: frames captured offline (offscreen GL, no display)
# at telling moments, checked for the colours where the scenes put them. With the
# demo's fixture drawings always; with the show's own assets once they are built.
if(TARGET vostrel-capture-fixtures)
  vostrel_test(NAME scenes.frames_fixtures KIND gl
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/scenes_frames.py
            $<TARGET_FILE:vostrel-capture-fixtures> ${CMAKE_CURRENT_BINARY_DIR}/scenes_frames_fixtures
    TIMEOUT 120 PROPERTIES PROCESSORS 2)
endif()
if(TARGET vostrel-capture AND EXISTS ${CMAKE_SOURCE_DIR}/assets/drawings/assets.cmake
   AND EXISTS ${CMAKE_SOURCE_DIR}/assets/music/assets.cmake)
  vostrel_test(NAME scenes.frames KIND gl
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/scenes_frames.py
            $<TARGET_FILE:vostrel-capture> ${CMAKE_CURRENT_BINARY_DIR}/scenes_frames
    TIMEOUT 120 PROPERTIES PROCESSORS 2)
endif()

# The music and the sheep's bleat, made by our own synthesizer at build time.
#
# MP3_MUSIK: the score rendered to 16-bit stereo PCM (kept beside the resources
# as music.wav for the tests), then encoded once by lame: MPEG-1 Layer III,
# 192 kbit/s constant, 44.1 kHz joint stereo. lame's info tag records the encoder
# delay and padding, so gapless decoders give back exactly the rendered length.
# WAV_BAA: the formant-synthesised bleat, 8 kHz mono 16-bit PCM.
find_program(LAME_EXECUTABLE lame REQUIRED)

set(VOSTREL_MUSIC_SCORE ${CMAKE_CURRENT_LIST_DIR}/vostrel.score)
set(VOSTREL_MUSIC_PCM ${CMAKE_BINARY_DIR}/music/music.wav)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/music)

add_custom_command(
  OUTPUT ${VOSTREL_MUSIC_PCM}
  COMMAND synth ${VOSTREL_MUSIC_SCORE} ${VOSTREL_MUSIC_PCM}
  DEPENDS synth ${VOSTREL_MUSIC_SCORE}
  COMMENT "Rendering the music"
  VERBATIM)

add_custom_command(
  OUTPUT ${VOSTREL_RESOURCE_DIR}/MP3_MUSIK
  COMMAND ${LAME_EXECUTABLE} --silent --nohist -q 2 -b 192 --cbr -m j --resample 44.1 --noreplaygain
          ${VOSTREL_MUSIC_PCM} ${VOSTREL_RESOURCE_DIR}/MP3_MUSIK
  DEPENDS ${VOSTREL_MUSIC_PCM}
  COMMENT "Encoding MP3_MUSIK"
  VERBATIM)

add_custom_command(
  OUTPUT ${VOSTREL_RESOURCE_DIR}/WAV_BAA
  COMMAND bleat ${VOSTREL_RESOURCE_DIR}/WAV_BAA
  DEPENDS bleat
  COMMENT "Synthesising WAV_BAA"
  VERBATIM)

# The tests read the rendered PCM and both resources.
add_custom_target(vostrel_music_files
  DEPENDS ${VOSTREL_MUSIC_PCM} ${VOSTREL_RESOURCE_DIR}/MP3_MUSIK ${VOSTREL_RESOURCE_DIR}/WAV_BAA)

list(APPEND VOSTREL_RESOURCE_NAMES MP3_MUSIK WAV_BAA)
list(APPEND VOSTREL_RESOURCE_FILES ${VOSTREL_RESOURCE_DIR}/MP3_MUSIK ${VOSTREL_RESOURCE_DIR}/WAV_BAA)

# The music tests find the score and the rendered PCM through these.
set(VOSTREL_MUSIC_SCORE ${VOSTREL_MUSIC_SCORE} PARENT_SCOPE)
set(VOSTREL_MUSIC_PCM ${VOSTREL_MUSIC_PCM} PARENT_SCOPE)

# The setup dialog's picture (BMP_SETUP, 625 x 500, 24-bit bitmap) and the
# window icon (ICONEN, a 48 x 48 bitmap), composed from the show's drawings.
# The drawings' fragment runs first; without drawings the tool draws its own.
set(picture_drawings "")
set(picture_args "")
foreach(name IN LISTS VOSTREL_RESOURCE_NAMES)
  if(name MATCHES "^ANIMS_")
    list(APPEND picture_drawings ${VOSTREL_RESOURCE_DIR}/${name})
    list(APPEND picture_args ${name}=${VOSTREL_RESOURCE_DIR}/${name})
  endif()
endforeach()

add_custom_command(
  OUTPUT ${VOSTREL_RESOURCE_DIR}/BMP_SETUP ${VOSTREL_RESOURCE_DIR}/ICONEN
  COMMAND vostrel_picture ${VOSTREL_RESOURCE_DIR}/BMP_SETUP ${VOSTREL_RESOURCE_DIR}/ICONEN
          ${picture_args}
  DEPENDS vostrel_picture ${picture_drawings}
  COMMENT "Composing the dialog picture and the icon"
  VERBATIM)
list(APPEND VOSTREL_RESOURCE_NAMES BMP_SETUP ICONEN)
list(APPEND VOSTREL_RESOURCE_FILES ${VOSTREL_RESOURCE_DIR}/BMP_SETUP ${VOSTREL_RESOURCE_DIR}/ICONEN)

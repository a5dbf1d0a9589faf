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

# The desktop's icon, the same cat at the hicolor theme's sizes, for installing
# (cmake/Install.cmake); not embedded.
set(picture_icon_sizes 16 32 48 64 128 256)
set(picture_icons "")
foreach(size IN LISTS picture_icon_sizes)
  list(APPEND picture_icons ${CMAKE_BINARY_DIR}/icons/vostrel-${size}.png)
endforeach()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/icons)
add_custom_command(
  OUTPUT ${picture_icons}
  COMMAND vostrel_picture --icons ${CMAKE_BINARY_DIR}/icons ${picture_args}
  DEPENDS vostrel_picture ${picture_drawings}
  COMMENT "Drawing the desktop icons"
  VERBATIM)
add_custom_target(vostrel_icons ALL DEPENDS ${picture_icons})

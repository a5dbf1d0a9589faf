# The twelve line drawings: each ANIMS_* resource is compiled by `punktrita
# build` from its source here (the lettering set in Hershey faces read from
# Debian's hershey-fonts-data at build time) into ${VOSTREL_RESOURCE_DIR}.
set(VOSTREL_FONT_DIR /usr/share/hershey-fonts)
set(VOSTREL_DRAWING_FONTS ${VOSTREL_FONT_DIR}/futural.jhf ${VOSTREL_FONT_DIR}/scripts.jhf)

foreach(drawing IN ITEMS farlitet geten brasmologo nakentjej katt blomma baa vostrel ademoby
                         credits greets brasmo)
  string(TOUPPER "ANIMS_${drawing}" name)
  set(source ${CMAKE_CURRENT_LIST_DIR}/${drawing}.drawing)
  set(output ${VOSTREL_RESOURCE_DIR}/${name})
  add_custom_command(
    OUTPUT ${output}
    COMMAND punktrita build ${source} ${output} --fonts ${VOSTREL_FONT_DIR}
    DEPENDS punktrita ${source} ${VOSTREL_DRAWING_FONTS}
    COMMENT "Drawing ${name}"
    VERBATIM)
  list(APPEND VOSTREL_RESOURCE_NAMES ${name})
  list(APPEND VOSTREL_RESOURCE_FILES ${output})
endforeach()

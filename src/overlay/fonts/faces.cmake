# The faces the overlay embeds, as pairs of symbol and TrueType file, and the
# rule that turns them into C++ sources with the host-built fontpack tool.

set(VELLMARED_FONT_FACES
  robotoMedium       /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf
  cooperHewittMedium ${VELLMARED_DEPS}/fonts/CooperHewitt-Medium.ttf
  cooperHewittBold   ${VELLMARED_DEPS}/fonts/CooperHewitt-Bold.ttf
  # DSEG14 has fourteen segments, so it draws the HUD's unit letters too.
  numericDisplay     /usr/share/fonts/truetype/dseg/DSEG14Classic-Bold.ttf)

# vellmared_pack_fonts(<out_var> <suffix> [RAW])
# Adds a rule per face that writes <symbol><suffix>.cpp in the current build
# folder, defining `<symbol><suffix>[]` and `<symbol><suffix>Size`: the face
# compressed, or its bytes unchanged with RAW. Sets <out_var> to the sources.
function(vellmared_pack_fonts out_var suffix)
  cmake_parse_arguments(P "RAW" "" "" ${ARGN})
  if(NOT VELLMARED_FONTPACK)
    message(FATAL_ERROR "VELLMARED_FONTPACK is not set: configure with -DVELLMARED_FONTPACK=<host build>/tools/fontpack/fontpack (the Makefile does)")
  endif()
  set(mode "")
  if(P_RAW)
    set(mode --raw)
  endif()
  set(sources "")
  set(faces ${VELLMARED_FONT_FACES})
  while(faces)
    list(POP_FRONT faces symbol file)
    set(name ${symbol}${suffix})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    add_custom_command(
      OUTPUT ${source}
      COMMAND ${VELLMARED_FONTPACK} ${mode} ${file} ${source} ${name}
      DEPENDS ${file} ${VELLMARED_FONTPACK}
      COMMENT "Packing ${file} as ${name}"
      VERBATIM)
    list(APPEND sources ${source})
  endwhile()
  set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

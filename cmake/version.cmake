# Writes the plug-in's version header from scripts/version, on every build, and
# touches the header only when the version changed (so nothing is rebuilt
# otherwise). Run as: cmake -DSOURCE_DIR=... -DOUTPUT=... -P version.cmake
#
# The header gives the resource compiler
#   VELLMARED_VERSION_TEXT     the version text, e.g. "1.2.0-3-gabc1234-dirty"
#   VELLMARED_VERSION_NUMBERS  its four numbers: major, minor, patch and the
#                              commits since the version, e.g. 1,2,0,3
# and a text file beside it holds the version text for the release packer.
execute_process(
  COMMAND ${SOURCE_DIR}/scripts/version
  OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE failed)
if(failed OR version STREQUAL "")
  message(FATAL_ERROR "scripts/version did not give a version")
endif()

set(numbers 0,0,0,0)
if(version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)(-([0-9]+)-g)?")
  set(commits 0)
  if(CMAKE_MATCH_5)
    set(commits ${CMAKE_MATCH_5})
  endif()
  set(numbers ${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},${commits})
endif()

set(header "// Written by cmake/version.cmake on every build.
#define VELLMARED_VERSION_TEXT \"${version}\"
#define VELLMARED_VERSION_NUMBERS ${numbers}
")
file(WRITE ${OUTPUT}.new "${header}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)

get_filename_component(folder ${OUTPUT} DIRECTORY)
file(WRITE ${folder}/version.txt.new "${version}\n")
file(COPY_FILE ${folder}/version.txt.new ${folder}/version.txt ONLY_IF_DIFFERENT)
file(REMOVE ${folder}/version.txt.new)

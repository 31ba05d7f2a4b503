# Puts our own pictures beside the executables in <build>/bin, where the program
# looks for them in its application folder: the sample pictures (Samples/), the hand
# pointer (HAND-M.CUR) and the list's drag pointer (drag.ico).
#
# One command copies them all and lists every file on its command line, so adding
# or removing a sample re-runs it (the Samples folder is emptied first, so a
# removed sample does not linger). Building `ovinta` brings them along.

set(OVINTA_ASSETS_DIR ${PROJECT_SOURCE_DIR}/assets)
file(GLOB OVINTA_SAMPLE_FILES CONFIGURE_DEPENDS ${OVINTA_ASSETS_DIR}/Samples/*)
list(SORT OVINTA_SAMPLE_FILES)
set(OVINTA_POINTER_FILES ${OVINTA_ASSETS_DIR}/HAND-M.CUR ${OVINTA_ASSETS_DIR}/drag.ico)

set(_bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set(_stamp ${CMAKE_BINARY_DIR}/assets.stamp)
add_custom_command(
  OUTPUT ${_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_bin}/Samples
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_bin}/Samples
  COMMAND ${CMAKE_COMMAND} -E copy ${OVINTA_SAMPLE_FILES} ${_bin}/Samples/
  COMMAND ${CMAKE_COMMAND} -E copy ${OVINTA_POINTER_FILES} ${_bin}/
  COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
  DEPENDS ${OVINTA_SAMPLE_FILES} ${OVINTA_POINTER_FILES}
  COMMENT "Putting the sample pictures and pointers beside the program"
  VERBATIM)
add_custom_target(ovinta_assets ALL DEPENDS ${_stamp})

if(TARGET ovinta)
  add_dependencies(ovinta ovinta_assets)
endif()
unset(_bin)
unset(_stamp)

# Installing and packaging Ovinta.
#
# The program looks for its sample pictures and pointers in its application folder,
# the folder of its executable. So the installed program keeps a folder of its own,
#     <prefix>/lib/ovinta/   ovinta, tavlomer, nconvert, Samples/, HAND-M.CUR, drag.ico
# and <prefix>/bin/ovinta is a relative symbolic link to lib/ovinta/ovinta. The
# running program finds its folder through /proc/self/exe, which names the link's
# target, so starting it through the link still finds lib/ovinta.
# The join runs the copies of the tools embedded in `ovinta`; the standalone tools
# are installed beside it for use from a terminal (not on the PATH: "nconvert" is
# also the name of another party's converter).
#
# `cpack` (or `make package`) builds a Debian package whose dependencies are the
# Debian packages of the shared libraries the executables link.

include(${CMAKE_CURRENT_LIST_DIR}/Assets.cmake)

set(OVINTA_INSTALL_DIR lib/ovinta)

# The product's addresses are kept in one header; packaging reads them from there.
function(ovinta_product_constant name out)
  file(STRINGS ${PROJECT_SOURCE_DIR}/src/app/ProductInfo.h line REGEX "${name}\\[\\] *=")
  string(REGEX MATCH "\"([^\"]*)\"" _ "${line}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "ProductInfo.h has no ${name}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
ovinta_product_constant(kHomePage OVINTA_HOME_PAGE)
ovinta_product_constant(kContactPage OVINTA_CONTACT_PAGE)
ovinta_product_constant(kSupportAddress OVINTA_SUPPORT_ADDRESS)

foreach(program ovinta tavlomer nconvert)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${OVINTA_INSTALL_DIR})
  endif()
endforeach()
install(FILES ${OVINTA_SAMPLE_FILES} DESTINATION ${OVINTA_INSTALL_DIR}/Samples)
install(FILES ${OVINTA_POINTER_FILES} DESTINATION ${OVINTA_INSTALL_DIR})

# The link is made once in the build tree and installed as a link.
set(_links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${_links})
file(CREATE_LINK ../${OVINTA_INSTALL_DIR}/ovinta ${_links}/ovinta SYMBOLIC)
install(FILES ${_links}/ovinta DESTINATION bin)
unset(_links)

set(OVINTA_METAINFO ${CMAKE_BINARY_DIR}/packaging/example.brevmark.ovinta.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/example.brevmark.ovinta.metainfo.xml.in
  ${OVINTA_METAINFO} @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ovinta.desktop DESTINATION share/applications)
install(FILES ${OVINTA_METAINFO} DESTINATION share/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor DESTINATION share/icons)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ovinta)
set(CPACK_PACKAGE_VENDOR Brevmark)
set(CPACK_PACKAGE_CONTACT "Brevmark <${OVINTA_SUPPORT_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "join pictures side by side or stacked")
set(CPACK_PACKAGE_DESCRIPTION
  "Ovinta joins several pictures into one: side by side or stacked, at full size on a\n"
  "transparent canvas or reduced by a percentage. The list of pictures is built with a\n"
  "file dialog, a folder scan, drag and drop or the bundled sample pictures. The\n"
  "result is joined.png in the chosen output folder.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${OVINTA_HOME_PAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Where `make package` and the package test find the result.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

# Checks of the installed form: the desktop entry and the AppStream data validate,
# and the package, unpacked, runs (tests/install).
if(OVINTA_TESTS)
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(APPSTREAMCLI appstreamcli)
  if(DESKTOP_FILE_VALIDATE)
    add_test(NAME install.desktop_entry_validates
      COMMAND ${DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/packaging/ovinta.desktop)
  endif()
  if(APPSTREAMCLI)
    add_test(NAME install.metainfo_validates
      COMMAND ${APPSTREAMCLI} validate --no-net ${OVINTA_METAINFO})
  endif()
  if(EXISTS ${PROJECT_SOURCE_DIR}/tests/install/CMakeLists.txt)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/install ${CMAKE_BINARY_DIR}/tests/install)
  endif()
endif()

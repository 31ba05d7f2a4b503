# Installing and packaging Ovinta.
#
# The program looks for its sample pictures and pointers in its application folder,
# the folder of its executable. So the installed program keeps a folder of its own,
#     <prefix>/lib/ovinta/   ovinta, tavlomer, nconvert, Samples/, HAND-M.CUR, drag.ico
# and <prefix>/bin/ovinta is a relative symbolic link to lib/ovinta/ovinta. The
# running program finds its folder through /proc/self/exe, which names the link's
# target, so starting it through the link still finds lib/ovinta.
# The join runs the copies of the tools embedded in `ovinta`; the standalone tools
# are installed beside it for use from a terminal. The joiner is on the PATH too
# (<prefix>/bin/tavlomer, a link like the program's); the converter is not:
# "nconvert" is also the name of another party's converter.
#
# `cpack` (or `make package`) builds a Debian package whose dependencies are the
# Debian packages of the shared libraries the executables link, with the manual
# pages, the copyright file and the changelog that Debian asks for.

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
# The compilers' notes of who built them (.comment) are of no use in the installed
# executables; Debian's own packaging takes them out as well.
install(CODE "
  foreach(program ovinta tavlomer nconvert)
    set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${OVINTA_INSTALL_DIR}/\${program}\")
    if(EXISTS \"\${installed}\")
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${installed}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()")
install(FILES ${OVINTA_SAMPLE_FILES} DESTINATION ${OVINTA_INSTALL_DIR}/Samples)
install(FILES ${OVINTA_POINTER_FILES} DESTINATION ${OVINTA_INSTALL_DIR})

# The links are made once in the build tree and installed as links.
set(_links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${_links})
foreach(program ovinta tavlomer)
  file(CREATE_LINK ../${OVINTA_INSTALL_DIR}/${program} ${_links}/${program} SYMBOLIC)
  install(FILES ${_links}/${program} DESTINATION bin)
endforeach()
unset(_links)

# The manual pages, written in scdoc, made into roff and compressed as Debian keeps them.
find_program(SCDOC scdoc REQUIRED)
set(OVINTA_MAN_PAGES)
foreach(program ovinta tavlomer nconvert)
  set(_source ${PROJECT_SOURCE_DIR}/packaging/man/${program}.1.scd)
  set(_page ${CMAKE_BINARY_DIR}/man/${program}.1)
  add_custom_command(
    OUTPUT ${_page} ${_page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "${SCDOC} < \"$1\" > \"$2\" && gzip -9n < \"$2\" > \"$2.gz\"" sh ${_source} ${_page}
    DEPENDS ${_source}
    COMMENT "Manual page ${program}(1)"
    VERBATIM)
  list(APPEND OVINTA_MAN_PAGES ${_page})
  install(FILES ${_page}.gz DESTINATION share/man/man1)
endforeach()
add_custom_target(ovinta_man_pages ALL DEPENDS ${OVINTA_MAN_PAGES})
unset(_source)
unset(_page)

# The licence, and the history of releases in Debian's changelog form, dated from
# OVINTA_RELEASE_DATE.
execute_process(COMMAND date -u -R -d ${OVINTA_RELEASE_DATE}
  OUTPUT_VARIABLE OVINTA_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
set(_doc ${CMAKE_BINARY_DIR}/packaging/doc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${_doc}/changelog @ONLY)
execute_process(COMMAND sh -c "gzip -9n < changelog > changelog.gz" WORKING_DIRECTORY ${_doc}
  COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${_doc}/changelog.gz
  DESTINATION share/doc/ovinta)
# What lintian is told to let pass, each with its reason (in the file).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
  DESTINATION share/lintian/overrides RENAME ovinta)
unset(_doc)

# The desktop entry and the AppStream data are named after the program's id, its
# maker's domain reversed.
set(OVINTA_APP_ID example.brevmark.ovinta)
set(OVINTA_DESKTOP_ENTRY ${PROJECT_SOURCE_DIR}/packaging/${OVINTA_APP_ID}.desktop)
set(OVINTA_METAINFO ${CMAKE_BINARY_DIR}/packaging/${OVINTA_APP_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/example.brevmark.ovinta.metainfo.xml.in
  ${OVINTA_METAINFO} @ONLY)
install(FILES ${OVINTA_DESKTOP_ENTRY} DESTINATION share/applications)
install(FILES ${OVINTA_METAINFO} DESTINATION share/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor DESTINATION share/icons)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ovinta)
set(CPACK_PACKAGE_VENDOR Brevmark)
set(CPACK_PACKAGE_CONTACT "Brevmark <${OVINTA_SUPPORT_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "join pictures side by side or stacked")
# Debian shows each line of the description indented by one space: at most 79 here.
set(CPACK_PACKAGE_DESCRIPTION
  "Ovinta joins several pictures into one: side by side or stacked, at full size\n"
  "on a transparent canvas or reduced by a percentage. The list of pictures is\n"
  "built with a file dialog, a folder scan, drag and drop or the bundled sample\n"
  "pictures. The result is joined.png in the chosen output folder.\n"
  "The joiner, tavlomer, is also a console tool that joins the pictures of a\n"
  "list file into one PNG a band of rows at a time.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${OVINTA_HOME_PAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (the buttons of message boxes, the file dialogs) in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
# Debian's modes for the package's folders, whatever the umask (the script says why).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageFolderModes.cmake)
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
      COMMAND ${DESKTOP_FILE_VALIDATE} ${OVINTA_DESKTOP_ENTRY})
  endif()
  if(APPSTREAMCLI)
    # Pedantic, and nothing may be reported but one remark: AppStream does not know
    # ".example" (the maker's domain, a reserved name) as a top-level domain, so it
    # doubts that the id is a reversed domain.
    add_test(NAME install.metainfo_validates
      COMMAND sh -c "report=$(\"$1\" validate --no-net --pedantic --no-color \"$2\" 2>&1) || { \
          printf '%s\\n' \"$report\"; exit 1; }; printf '%s\\n' \"$report\"; \
        ! printf '%s\\n' \"$report\" | grep -E '^[A-Z]: ' | grep -v ': cid-maybe-not-rdns '"
        sh ${APPSTREAMCLI} ${OVINTA_METAINFO})
  endif()
  if(EXISTS ${PROJECT_SOURCE_DIR}/tests/install/CMakeLists.txt)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/install ${CMAKE_BINARY_DIR}/tests/install)
  endif()
endif()

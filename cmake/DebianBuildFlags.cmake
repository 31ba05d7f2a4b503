# Debian's build flags (dpkg-buildflags, with every hardening feature: fortified
# functions, strong stack protector, format checks, read-only relocations bound at
# start), for the builds that are packaged. The optimisation and debug flags stay
# those of the build type; the file-prefix map is left out so that the compiler cache
# serves every checkout of the sources alike.
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

function(ovinta_debian_flags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

ovinta_debian_flags(CPPFLAGS _cppflags)
ovinta_debian_flags(CFLAGS _cflags)
ovinta_debian_flags(CXXFLAGS _cxxflags)
ovinta_debian_flags(LDFLAGS _ldflags)
foreach(flag IN LISTS _cppflags _cflags)
  add_compile_options($<$<COMPILE_LANGUAGE:C>:${flag}>)
endforeach()
foreach(flag IN LISTS _cppflags _cxxflags)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:${flag}>)
endforeach()
add_link_options(${_ldflags})
message(STATUS "Debian build flags: ${_cppflags} ${_cxxflags} ${_ldflags}")
unset(_cppflags)
unset(_cflags)
unset(_cxxflags)
unset(_ldflags)

# The fuzz build: everything compiled with libFuzzer's coverage hooks and the address
# and undefined-behaviour sanitizers; an undefined-behaviour finding stops the run
# like a crash, so the fuzzer keeps its input.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz targets need clang and libFuzzer: use the fuzz preset")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                    -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)

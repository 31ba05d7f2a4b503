# One interface target that carries the project's warnings and Qt strictness.
add_library(ovinta_warnings INTERFACE)
target_compile_options(ovinta_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wcast-qual
  $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual>
  $<$<BOOL:${OVINTA_WERROR}>:-Werror>)
target_compile_definitions(ovinta_warnings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_CONTEXTLESS_CONNECT)

if(OVINTA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

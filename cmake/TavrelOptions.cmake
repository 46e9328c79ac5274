# Build settings shared by every target of the project: link against
# tavrel_options instead of setting flags target by target.
add_library(tavrel_options INTERFACE)
target_compile_features(tavrel_options INTERFACE cxx_std_20)
target_compile_options(tavrel_options INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wold-style-cast -Wshadow
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wformat=2)
target_compile_definitions(tavrel_options INTERFACE
  QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_URL_CAST_FROM_STRING)

option(TAVREL_WERROR "Treat warnings as errors" OFF)
if(TAVREL_WERROR)
  target_compile_options(tavrel_options INTERFACE -Werror)
endif()

option(TAVREL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TAVREL_SANITIZE)
  target_compile_options(tavrel_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(tavrel_options INTERFACE -fsanitize=address,undefined)
endif()

# Sanitizers must reach every object, JUCE's included, or ThreadSanitizer reports races inside
# uninstrumented code; an interface target carries the flags to each target below.
add_library(padloom_sanitizer INTERFACE)
if(PADLOOM_SANITIZER STREQUAL "address")
    target_compile_options(padloom_sanitizer INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(padloom_sanitizer INTERFACE -fsanitize=address,undefined)
elseif(PADLOOM_SANITIZER STREQUAL "thread")
    target_compile_options(padloom_sanitizer INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(padloom_sanitizer INTERFACE -fsanitize=thread)
elseif(NOT PADLOOM_SANITIZER STREQUAL "")
    message(FATAL_ERROR "PADLOOM_SANITIZER must be empty, 'address' or 'thread'")
endif()

add_library(padloom_warnings INTERFACE)
target_compile_options(padloom_warnings INTERFACE -Wall -Wextra)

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

# Padloom's own code (sources, tests, tools, fuzz targets, benchmarks) builds without a warning under
# JUCE's recommended flags. A packager whose compiler is newer than the ones the test command runs
# (GCC 12 and 14, clang 14) may turn -Werror off and still get the warnings.
option(PADLOOM_WERROR "Treat warnings in Padloom's own code as errors" ON)
add_library(padloom_warnings INTERFACE)
target_link_libraries(padloom_warnings INTERFACE juce::juce_recommended_warning_flags)
if(PADLOOM_WERROR)
    target_compile_options(padloom_warnings INTERFACE -Werror)
endif()

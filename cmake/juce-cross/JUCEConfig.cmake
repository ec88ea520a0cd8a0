# Loads the build machine's JUCE for a cross build. JUCE's modules are sources, compiled here for
# the target like Padloom's own, and juceaide runs on the build machine, so the amd64 package
# serves every target; Debian's armhf JUCE cannot be installed beside it. Its version file refuses
# any target whose pointer size differs from the build machine's, so this config, which has none,
# loads the package's JUCEConfig.cmake directly.
file(GLOB padloom_juce_configs /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake)
list(LENGTH padloom_juce_configs padloom_juce_config_count)
if(NOT padloom_juce_config_count EQUAL 1)
    message(FATAL_ERROR "Expected one installed JUCE (juce-modules-source of the build machine), found: ${padloom_juce_configs}")
endif()
include(${padloom_juce_configs})
# find_package sets the version from the version file this config bypasses; the folder names it.
string(REGEX MATCH "JUCE-([0-9.]+)/JUCEConfig\\.cmake$" padloom_juce_match "${padloom_juce_configs}")
set(JUCE_VERSION ${CMAKE_MATCH_1})

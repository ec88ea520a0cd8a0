# Every build goes through ccache when it is installed, unless the includer chose a launcher of its
# own: JUCE's modules dominate a clean build and rarely change between runs. Paths are taken
# relative to the source tree, so a fresh clone elsewhere reuses what an earlier clone compiled.
# JUCE's headers use __DATE__ and __TIME__ (for its compilation date, which nothing here shows),
# which would otherwise make every JUCE object a miss.
find_program(PADLOOM_CCACHE ccache)
if(PADLOOM_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT CMAKE_C_COMPILER_LAUNCHER)
    set(PADLOOM_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_CURRENT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=time_macros ${PADLOOM_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${PADLOOM_CCACHE_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${PADLOOM_CCACHE_LAUNCHER})
endif()

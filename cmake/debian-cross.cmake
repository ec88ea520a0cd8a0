# What a cross build on a Debian multiarch machine needs once the toolchain file has named the
# target: CMAKE_SYSTEM_PROCESSOR, CMAKE_LIBRARY_ARCHITECTURE (the GNU triplet), the Debian
# architecture in CPACK_DEBIAN_PACKAGE_ARCHITECTURE and the qemu-user emulator in
# PADLOOM_CROSS_EMULATOR. The compilers are crossbuild-essential-ARCH's, the libraries the :ARCH
# -dev packages that `scripts/install-deps.sh ARCH` installs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CMAKE_LIBRARY_ARCHITECTURE}-gcc)
set(CMAKE_CXX_COMPILER ${CMAKE_LIBRARY_ARCHITECTURE}-g++)

# pkg-config looks only at the target's modules (and the architecture-independent ones).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:/usr/share/pkgconfig)

# ctest (and gtest_discover_tests) run the test programs through qemu-user; scripts that start a
# built program are handed the emulator by their test registration.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PADLOOM_CROSS_EMULATOR})

# The build machine's JUCE package serves the cross build (see juce-cross/JUCEConfig.cmake).
set(JUCE_DIR ${CMAKE_CURRENT_LIST_DIR}/juce-cross CACHE PATH "The JUCE config used by the cross build")

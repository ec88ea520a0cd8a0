# Cross build for 32-bit ARM boards (Debian's armhf) on a Debian multiarch machine, with the cross
# compilers of crossbuild-essential-armhf and the :armhf -dev packages that
# `scripts/install-deps.sh armhf` installs:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${CMAKE_LIBRARY_ARCHITECTURE}-gcc)
set(CMAKE_CXX_COMPILER ${CMAKE_LIBRARY_ARCHITECTURE}-g++)

# 64-bit file offsets: a 32-bit program's readdir fails with EOVERFLOW when an inode number or a
# directory offset does not fit 32 bits, as under qemu-user on a 64-bit machine, and JUCE then
# finds no fonts. -Wno-psabi: GCC's notes that ARM passes some structures differently since GCC 7 concern
# code mixed across compiler versions, which a build from source never is.
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -Wno-psabi")
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -Wno-psabi")

# pkg-config looks only at the armhf modules (and the architecture-independent ones).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:/usr/share/pkgconfig)

# ctest (and gtest_discover_tests) run the test programs through qemu-user; scripts that start a
# built program are handed the emulator by their test registration.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-arm)

# The build machine's JUCE package serves the cross build (see juce-cross/JUCEConfig.cmake).
set(JUCE_DIR ${CMAKE_CURRENT_LIST_DIR}/juce-cross CACHE PATH "The JUCE config used by the cross build")

# CPack would name the package after the build machine's architecture.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)

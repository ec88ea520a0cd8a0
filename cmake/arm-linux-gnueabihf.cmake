# Cross build for 32-bit ARM boards (Debian's armhf) on a Debian multiarch machine:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
set(PADLOOM_CROSS_EMULATOR /usr/bin/qemu-arm)

# 64-bit file offsets: a 32-bit program's readdir fails with EOVERFLOW when an inode number or a
# directory offset does not fit 32 bits, as under qemu-user on a 64-bit machine, and JUCE then
# finds no fonts. -Wno-psabi: GCC's notes that ARM passes some structures differently since GCC 7 concern
# code mixed across compiler versions, which a build from source never is.
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -Wno-psabi")
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -Wno-psabi")

include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

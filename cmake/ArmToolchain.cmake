# The handheld's processor: 32-bit ARM (ARMv5TE, soft float), Linux, with
# Debian's cross compiler. The target's libraries lie in a folder laid out
# by scripts/arm-sysroot (QUORRAL_ARM_SYSROOT, default build-arm/sysroot
# of the source tree); programs run under the user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)

if(NOT QUORRAL_ARM_SYSROOT)
  get_filename_component(QUORRAL_ARM_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build-arm/sysroot" ABSOLUTE)
endif()
set(QUORRAL_ARM_SYSROOT "${QUORRAL_ARM_SYSROOT}" CACHE PATH "The armel libraries' folder")
# try_compile projects see the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORRAL_ARM_SYSROOT)

set(CMAKE_FIND_ROOT_PATH "${QUORRAL_ARM_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config (SDL 1.2 and its mixer) answers for the folder alone.
set(ENV{PKG_CONFIG_LIBDIR}
    "${QUORRAL_ARM_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${QUORRAL_ARM_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${QUORRAL_ARM_SYSROOT}")
set(ENV{PKG_CONFIG_PATH} "")

# Notes on the ABI change of GCC 7.1 concern mixing with code built before
# it; nothing here is.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

# The libraries' own dependencies are found in the folder at link time.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${QUORRAL_ARM_SYSROOT}/usr/lib/arm-linux-gnueabi:${QUORRAL_ARM_SYSROOT}/lib/arm-linux-gnueabi:${QUORRAL_ARM_SYSROOT}/usr/lib/arm-linux-gnueabi/pulseaudio")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT}")

# Test programs, test discovery and the build's own tools run under
# qemu-arm with the folder as the target's root.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L "${QUORRAL_ARM_SYSROOT}")

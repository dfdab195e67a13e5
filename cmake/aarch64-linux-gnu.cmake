# The Linux program for 64-bit ARM (arm64: Phytium, Kunpeng), cross-built on an amd64 Debian with its multiarch
# packages: the aarch64-linux-gnu compilers, and Qt, GoogleTest and the other libraries as their :arm64 packages
# under /usr/lib/aarch64-linux-gnu. Qt's build tools (moc, rcc) are the machine's own, from QT_HOST_PATH.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries, headers and CMake packages of arm64 alone: the multiarch folders of the root file system, and the cross
# compiler's own C library. Programs (python3, gzip, Qt's tools) are the machine's.
set(CMAKE_FIND_ROOT_PATH / /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(QT_HOST_PATH /usr CACHE PATH "Where Qt's host tools are")

# Built programs run here under qemu-user, with the arm64 loader and libraries that multiarch put in the root file
# system: ctest and GoogleTest's test discovery go through it, and the tests' scripts take it from
# CMAKE_CROSSCOMPILING_EMULATOR. Qt starts programs with clone(CLONE_PIDFD), which Debian 12's own qemu (7.2) refuses,
# so that no program starts under it; scripts/deps installs qemu 10 from the backports. Building the program and its
# package needs none.
find_program(TAVRO_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(TAVRO_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVRO_QEMU_AARCH64} -L /)
endif()

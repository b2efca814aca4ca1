# Cross build for arm64 (a Raspberry Pi's Debian) on another Debian machine,
# with Debian's own multiarch cross toolchain and arm64 Qt packages
# (scripts/setup --arch arm64 installs them):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake ...
# Qt's build tools (moc) are the machine's own, from its native Qt packages.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The Debian architecture of what is built: the package's, and the name in
# its file.
set(KESTROW_DEB_ARCH arm64)

# Libraries and CMake packages come from the multiarch folders of
# CMAKE_LIBRARY_ARCHITECTURE (/usr/lib/aarch64-linux-gnu), beside the
# machine's own; Qt's tools from the machine's own Qt under /usr.
set(QT_HOST_PATH /usr)

# Programs built here and run during the build or by ctest (the icon
# renderer, the tests) run through Debian's qemu-user-static; arm64's
# libraries are where multiarch put them, so it needs no prefix of its own.
find_program(KESTROW_QEMU_AARCH64 qemu-aarch64-static)
if(KESTROW_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTROW_QEMU_AARCH64})
endif()

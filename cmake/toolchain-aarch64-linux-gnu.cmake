# Cross build for 64-bit Arm Linux with Debian's cross compilers
# (crossbuild-essential-arm64) against the :arm64 multiarch libraries in
# /usr/lib/aarch64-linux-gnu. Programs the build or ctest runs go through
# qemu-user; they use the multiarch C library (libc6:arm64, its loader
# /lib/ld-linux-aarch64.so.1), never the cross toolchain's own copy, whose
# thread start-up spins for ever under emulation against the rest.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
find_program(PENDULA_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${PENDULA_QEMU_AARCH64}")

# The library architecture above makes find_library and find_package look in
# the arm64 folders; pkg-config is the host's program, reading only the
# target's descriptions.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

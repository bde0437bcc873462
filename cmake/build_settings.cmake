# Build settings: the few values the product leaves to whoever builds it.
# They end up in the generated header pendula/build_settings.h.

set(PENDULA_MODULE_ID "com.lirexmusic.pendula" CACHE STRING
    "Module identifier (reverse-DNS); also part of the kernel symbol prefix")
set(PENDULA_VENDOR_URL "https://www.lirexmusic.com" CACHE STRING
    "The factory's web address")
set(PENDULA_VENDOR_EMAIL "mailto:support@lirexmusic.com" CACHE STRING
    "The factory's contact address, as a mailto: URL")

# The build hash only has to tell builds of different kernels apart when two of
# them are loaded into one process; by default it is derived from the module
# identifier and version so that the same sources always give the same symbols.
string(SHA256 _pendula_default_hash "${PENDULA_MODULE_ID}-${PROJECT_VERSION}")
string(SUBSTRING "${_pendula_default_hash}" 0 12 _pendula_default_hash)
set(PENDULA_KERNEL_BUILD_HASH "${_pendula_default_hash}" CACHE STRING
    "12 hexadecimal digits that make the kernel's exported symbols unique to this build")
if(NOT PENDULA_KERNEL_BUILD_HASH MATCHES "^[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]$")
  message(FATAL_ERROR "PENDULA_KERNEL_BUILD_HASH must be 12 lower-case hexadecimal digits")
endif()

# Kernel symbol prefix: the fixed tag, the module identifier with its dots
# turned into underscores, an underscore and the build hash. A trailing
# underscore separates it from the entry point's own name (quarc_..._create).
set(PENDULA_KERNEL_TAG "quarc")
string(REPLACE "." "_" _pendula_module_symbol "${PENDULA_MODULE_ID}")
set(PENDULA_KERNEL_PREFIX "${PENDULA_KERNEL_TAG}_${_pendula_module_symbol}_${PENDULA_KERNEL_BUILD_HASH}_")
if(NOT PENDULA_KERNEL_PREFIX MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
  message(FATAL_ERROR "PENDULA_MODULE_ID gives no valid symbol prefix: ${PENDULA_KERNEL_PREFIX}")
endif()
message(STATUS "Pendula kernel symbol prefix: ${PENDULA_KERNEL_PREFIX}")

set(PENDULA_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in"
               "${PENDULA_GENERATED_DIR}/pendula/build_settings.h" @ONLY)

add_library(pendula_build_settings INTERFACE)
target_include_directories(pendula_build_settings INTERFACE "${PENDULA_GENERATED_DIR}")

# Compiler settings shared by every target of ours.
#
# The sound is defined to the last single-precision rounding, so no
# floating-point contraction (fused multiply-add) is allowed anywhere: arm64
# compilers fuse by default and x86_64 ones do with -march settings.
add_compile_options(-ffp-contract=off)

# Warnings for our own sources; the SDK library turns them off for itself.
set(PENDULA_WARNING_FLAGS -Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND PENDULA_WARNING_FLAGS -Wshadow=local)
endif()
if(PENDULA_WERROR)
  list(APPEND PENDULA_WARNING_FLAGS -Werror)
endif()

if(PENDULA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(PENDULA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT PENDULA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "PENDULA_SANITIZE must be empty, address or thread")
endif()

# pendula_target_defaults(<target>): the warning set for a target of ours.
function(pendula_target_defaults target)
  target_compile_options(${target} PRIVATE ${PENDULA_WARNING_FLAGS})
endfunction()

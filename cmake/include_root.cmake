# Where our own includes ("engine/kernel_abi.h") are found.
#
# pendula_include_view(<folder> <paths...>) fills <folder> with links to the
# listed folders and headers of the source tree (paths relative to its root),
# so that code compiled against <folder> can include those and nothing else
# of ours: any other include fails to compile.
function(pendula_include_view folder)
  file(REMOVE_RECURSE "${folder}")
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${path}")
      message(FATAL_ERROR "pendula_include_view: no ${path} in the source tree")
    endif()
    get_filename_component(parent "${folder}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${path}" "${folder}/${path}" SYMBOLIC)
  endforeach()
endfunction()

# PENDULA_INCLUDE_ROOT is the include folder of every target the kernel-and-
# engine build configures: normally the source root; in that build a view of
# only what the kernel, the engine and their tests may include, so that an
# upward include from either breaks it.
if(PENDULA_ENGINE_ONLY)
  set(PENDULA_INCLUDE_ROOT "${CMAKE_BINARY_DIR}/engine_only_include")
  pendula_include_view("${PENDULA_INCLUDE_ROOT}"
    kernel engine params tests
    banks/sampler_pad_overrides.h banks/staged_bank.h
    diagnostics/runtime_diagnostic.h ids/log_prefix.h)
else()
  set(PENDULA_INCLUDE_ROOT "${PROJECT_SOURCE_DIR}")
endif()

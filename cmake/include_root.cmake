# Where our own includes ("abi/kernel_abi.h") are found.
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

# PENDULA_INCLUDE_ROOT is where the tests, tools, benchmarks and fuzzers
# include from: normally the source root; in the kernel-and-engine build a
# view of only what the kernel, the engine and their tests may include, so
# that an upward include from their tests breaks it too.
if(PENDULA_ENGINE_ONLY)
  set(PENDULA_INCLUDE_ROOT "${CMAKE_BINARY_DIR}/engine_only_include")
  pendula_include_view("${PENDULA_INCLUDE_ROOT}"
    abi kernel json params records engine tests)
else()
  set(PENDULA_INCLUDE_ROOT "${PROJECT_SOURCE_DIR}")
endif()

# The layers of the source tree. Each folder is one layer: its files may
# include their own folder and the layers declared below it, nothing else of
# ours. Every library and executable of a folder compiles against an include
# view of exactly those folders (pendula_fence), so an include that runs up
# the layers fails to compile in every build, on every platform.
#
# The tests, tools, benchmarks and fuzzers sit above every layer and include
# from the source root (their folders say so for all their targets).

# pendula_layer(<folder> [<folders directly below> ...]): declares a layer.
# Layers are declared from the bottom up; a layer sees everything its lower
# layers see.
function(pendula_layer folder)
  set(_visible ${folder})
  foreach(_below IN LISTS ARGN)
    get_property(_known GLOBAL PROPERTY PENDULA_LAYER_${_below} SET)
    if(NOT _known)
      message(FATAL_ERROR "pendula_layer(${folder}): ${_below} must be declared before it")
    endif()
    get_property(_below_visible GLOBAL PROPERTY PENDULA_LAYER_${_below})
    list(APPEND _visible ${_below_visible})
  endforeach()
  list(REMOVE_DUPLICATES _visible)
  set_property(GLOBAL PROPERTY PENDULA_LAYER_${folder} "${_visible}")
endfunction()

pendula_layer(abi)                                   # the kernel's C ABI
pendula_layer(kernel abi)                            # the product DSP
pendula_layer(json)                                  # JSON, Base64, number texts
pendula_layer(params json)                           # the parameter catalogue, presets
pendula_layer(records)                               # records an engine holds
pendula_layer(ids)                                   # class and message identifiers, the log prefix
pendula_layer(engine abi params records ids)         # KernelEngine
pendula_layer(sdk)                                   # our SDK helper classes
pendula_layer(subprocess)                            # child processes (Linux)
pendula_layer(ccmap json params)                     # the CC map
pendula_layer(diagnostics json ids records)          # health, host facts, the module image
pendula_layer(banks json params records diagnostics subprocess)  # sound packs, the hosted-bank helper
pendula_layer(state ccmap banks)                     # the state documents
pendula_layer(editor json diagnostics subprocess)    # the plug view and its web view
pendula_layer(processor engine state diagnostics ids sdk)
pendula_layer(controller state diagnostics editor ids sdk)
pendula_layer(module processor controller)           # the factory, the module entry

# pendula_fence(<target>): compiles <target> against the include view of the
# layer its folder is (the first folder of the current source directory).
function(pendula_fence target)
  file(RELATIVE_PATH _relative "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "/.*" "" _folder "${_relative}")
  get_property(_visible GLOBAL PROPERTY PENDULA_LAYER_${_folder})
  if(NOT _visible)
    message(FATAL_ERROR "pendula_fence(${target}): ${_folder}/ is not a declared layer")
  endif()
  set(_view "${CMAKE_BINARY_DIR}/include_views/${_folder}")
  get_property(_made GLOBAL PROPERTY PENDULA_VIEW_MADE_${_folder})
  if(NOT _made)
    pendula_include_view("${_view}" ${_visible})
    set_property(GLOBAL PROPERTY PENDULA_VIEW_MADE_${_folder} TRUE)
  endif()
  target_include_directories(${target} PRIVATE "${_view}")
endfunction()

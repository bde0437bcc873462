# pendula_vst3_bundle(<target> DIRECTORY <folder> IDENTIFIER <reverse-DNS id>)
#
# Makes the MODULE library <target> (its OUTPUT_NAME is the bundle's name) a
# VST 3 bundle <folder>/<name>.vst3 in the platform's layout:
# - Linux: Contents/<arch>-linux/<name>.so;
# - macOS: a loadable bundle, Contents/MacOS/<name> with Contents/Info.plist
#   (from Info.plist.in beside this file) and Contents/PkgInfo. The identifier
#   is the bundle's CFBundleIdentifier; it is not used on Linux.
# Resources (Contents/Resources) are the caller's to add.

if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  set(PENDULA_LINUX_BUNDLE_ARCH "x86_64-linux")
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64")
  set(PENDULA_LINUX_BUNDLE_ARCH "aarch64-linux")
else()
  set(PENDULA_LINUX_BUNDLE_ARCH "${CMAKE_SYSTEM_PROCESSOR}-linux")
endif()

set(_pendula_info_plist_template "${CMAKE_CURRENT_LIST_DIR}/Info.plist.in")

function(pendula_vst3_bundle target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIRECTORY;IDENTIFIER" "")
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name "${target}")
  endif()

  if(NOT APPLE)
    set_target_properties(${target} PROPERTIES
      PREFIX ""
      SUFFIX ".so"
      LIBRARY_OUTPUT_DIRECTORY "${arg_DIRECTORY}/${name}.vst3/Contents/${PENDULA_LINUX_BUNDLE_ARCH}")
    return()
  endif()

  # Apple allows only letters, digits, hyphens and dots in a bundle
  # identifier; anything else would leave hosts with a bundle they refuse.
  if(NOT arg_IDENTIFIER MATCHES "^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$")
    message(FATAL_ERROR "${target}: '${arg_IDENTIFIER}' is no valid bundle identifier "
                        "(reverse-DNS: letters, digits, hyphens, at least one dot)")
  endif()
  set(BUNDLE_EXECUTABLE "${name}")
  set(BUNDLE_IDENTIFIER "${arg_IDENTIFIER}")
  set(BUNDLE_NAME "${name}")
  set(BUNDLE_VERSION "${PROJECT_VERSION}")
  set(BUNDLE_MINIMUM_SYSTEM "${CMAKE_OSX_DEPLOYMENT_TARGET}")
  set(plist "${CMAKE_CURRENT_BINARY_DIR}/${name}.Info.plist")
  configure_file("${_pendula_info_plist_template}" "${plist}" @ONLY)
  set(pkginfo "${CMAKE_CURRENT_BINARY_DIR}/${name}.PkgInfo")
  # The package type and the creator code, without a line end.
  file(WRITE "${pkginfo}" "BNDL????")

  # CMake writes the plist into the bundle itself; PkgInfo is copied after
  # the link, before any step the caller adds.
  set_target_properties(${target} PROPERTIES
    BUNDLE TRUE
    BUNDLE_EXTENSION "vst3"
    MACOSX_BUNDLE_INFO_PLIST "${plist}"
    LIBRARY_OUTPUT_DIRECTORY "${arg_DIRECTORY}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${pkginfo}" "$<TARGET_BUNDLE_CONTENT_DIR:${target}>/PkgInfo"
    VERBATIM)
endfunction()

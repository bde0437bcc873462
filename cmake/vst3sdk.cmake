# Locates the VST 3 SDK and builds the parts of it we use into a static library.
#
# PENDULA_VST3_SDK_DIR names a full SDK checkout (scripts/fetch-vst3sdk.sh
# fetches the pinned release); then the SDK's own helper classes (AudioEffect,
# the class factory) are used in place of our equivalents in sdk/. Without it,
# on Linux, the copy Debian installs with juce-modules-source-data (a subset
# of SDK 3.7.2) is used; macOS has no such package and needs the checkout.

set(PENDULA_VST3_SDK_DIR "" CACHE PATH "Folder of a VST 3 SDK (holds pluginterfaces/, base/, public.sdk/)")

if(NOT PENDULA_VST3_SDK_DIR AND NOT APPLE)
  find_program(PENDULA_DPKG dpkg)
  if(PENDULA_DPKG)
    execute_process(COMMAND ${PENDULA_DPKG} -L juce-modules-source-data
                    OUTPUT_VARIABLE _pendula_juce_files ERROR_QUIET)
    string(REGEX MATCH "[^\n]*/VST3_SDK\n" _pendula_sdk_line "${_pendula_juce_files}")
    string(STRIP "${_pendula_sdk_line}" _pendula_sdk_line)
    if(_pendula_sdk_line)
      set(PENDULA_VST3_SDK_DIR "${_pendula_sdk_line}" CACHE PATH "" FORCE)
    endif()
  endif()
endif()
if(NOT EXISTS "${PENDULA_VST3_SDK_DIR}/pluginterfaces/base/funknown.h")
  if(APPLE)
    message(FATAL_ERROR "No VST 3 SDK found: run scripts/fetch-vst3sdk.sh and set PENDULA_VST3_SDK_DIR "
                        "to the folder it names")
  endif()
  message(FATAL_ERROR "No VST 3 SDK found: install the Debian package juce-modules-source-data "
                      "or set PENDULA_VST3_SDK_DIR")
endif()
message(STATUS "VST 3 SDK: ${PENDULA_VST3_SDK_DIR}")

set(_sdk "${PENDULA_VST3_SDK_DIR}")
if(EXISTS "${_sdk}/public.sdk/source/vst/vstaudioeffect.cpp"
   AND EXISTS "${_sdk}/public.sdk/source/main/pluginfactory.cpp")
  set(PENDULA_FULL_SDK ON)
else()
  set(PENDULA_FULL_SDK OFF)
endif()
message(STATUS "Full VST 3 SDK helper classes: ${PENDULA_FULL_SDK}")

set(PENDULA_SDK_SOURCES
  pluginterfaces/base/conststringtable.cpp
  pluginterfaces/base/coreiids.cpp
  pluginterfaces/base/funknown.cpp
  pluginterfaces/base/ustring.cpp
  base/source/baseiids.cpp
  base/source/fbuffer.cpp
  base/source/fdebug.cpp
  base/source/fobject.cpp
  base/source/fstreamer.cpp
  base/source/fstring.cpp
  base/source/updatehandler.cpp
  base/thread/source/flock.cpp
  public.sdk/source/common/memorystream.cpp
  public.sdk/source/common/pluginview.cpp
  public.sdk/source/vst/vstbus.cpp
  public.sdk/source/vst/vstcomponent.cpp
  public.sdk/source/vst/vstcomponentbase.cpp
  public.sdk/source/vst/vsteditcontroller.cpp
  public.sdk/source/vst/vstinitiids.cpp
  public.sdk/source/vst/vstparameters.cpp
)
if(PENDULA_FULL_SDK)
  # The SDK's factory hands the host's run loop to its timers (timer.cpp).
  list(APPEND PENDULA_SDK_SOURCES
    public.sdk/source/vst/vstaudioeffect.cpp
    public.sdk/source/main/pluginfactory.cpp
    public.sdk/source/common/commoniids.cpp
    base/source/timer.cpp)
endif()
list(TRANSFORM PENDULA_SDK_SOURCES PREPEND "${_sdk}/")
if(NOT PENDULA_FULL_SDK)
  # The identifiers the SDK's own sources need but Debian's copy lacks live
  # with our equivalents; they belong in this library for link order's sake.
  list(APPEND PENDULA_SDK_SOURCES "${PROJECT_SOURCE_DIR}/sdk/common_iids.cpp")
endif()

add_library(vst3sdk STATIC ${PENDULA_SDK_SOURCES})
target_include_directories(vst3sdk SYSTEM PUBLIC "${_sdk}")
target_compile_definitions(vst3sdk PUBLIC RELEASE=1 $<$<BOOL:${PENDULA_FULL_SDK}>:PENDULA_FULL_SDK=1>)
# Third-party code: its warnings are not ours to fix.
target_compile_options(vst3sdk PRIVATE -w)
find_package(Threads REQUIRED)
target_link_libraries(vst3sdk PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
if(APPLE)
  # The SDK's string class converts through CoreFoundation on macOS.
  target_link_libraries(vst3sdk PUBLIC "-framework CoreFoundation")
endif()

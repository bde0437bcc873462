# pendula_add_test(<name> SOURCES <files...> LIBRARIES <libs...> [LABELS <labels...>] [NEEDS_BUNDLE])
# One GoogleTest executable registered as one CTest test. Label a test "tsan"
# when it exercises threads meeting, so the ThreadSanitizer build runs it;
# NEEDS_BUNDLE when it loads the built bundle.
function(pendula_add_test name)
  cmake_parse_arguments(ARG "NEEDS_BUNDLE" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  # The ThreadSanitizer build runs only the tests labelled for it.
  if(PENDULA_SANITIZE STREQUAL "thread" AND NOT "tsan" IN_LIST ARG_LABELS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${PENDULA_INCLUDE_ROOT}")
  pendula_target_defaults(${name})
  # Tests that load the built bundle need it complete before they run.
  if(ARG_NEEDS_BUNDLE)
    add_dependencies(${name} Pendula)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set(_environment "PENDULA_BUNDLE=${PENDULA_BUNDLE_DIR}" "PENDULA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  # A cross build's tests run under its emulator (CMake puts it in front of
  # the command); the few cases the emulator cannot show skip themselves.
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(APPEND _environment "PENDULA_EMULATED=1")
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${_environment}"
    LABELS "${ARG_LABELS}")
endfunction()

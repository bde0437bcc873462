# pendula_add_test(<name> SOURCES <files...> LIBRARIES <libs...> [LABELS <labels...>] [TIMEOUT <seconds>]
#                  [NEEDS_BUNDLE])
# One GoogleTest executable. Each of its cases becomes a CTest test of its
# own, <name>.<Suite>.<Case>, so that a failure names its case; the cases
# are listed when ctest starts (the executable runs with --gtest_list_tests,
# under the emulator in a cross build), never while building, so that cross
# and sanitizer builds list them the same way. Label a test "tsan" when it
# exercises threads meeting, so the ThreadSanitizer build runs it;
# NEEDS_BUNDLE when it loads the built bundle. TIMEOUT applies to each case.
include(GoogleTest)

function(pendula_add_test name)
  cmake_parse_arguments(ARG "NEEDS_BUNDLE" "TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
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

  set(_environment "PENDULA_BUNDLE=${PENDULA_BUNDLE_DIR}" "PENDULA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  # A cross build's tests run under its emulator (CMake puts it in front of
  # the command); the few cases the emulator cannot show skip themselves.
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(APPEND _environment "PENDULA_EMULATED=1")
  endif()

  # Listing the cases in a cross build starts the emulator: give it time.
  # A parameterised case keeps GoogleTest's own name: its value's printout
  # can hold addresses, which would change the name from one listing to the
  # next.
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    NO_PRETTY_TYPES NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${name}_cases)
  # The listed cases get their properties once they are known, from a file
  # ctest reads after the list: gtest_discover_tests would split a property
  # that holds a list (the environment) into separate arguments.
  set(_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_case_properties.cmake")
  file(WRITE "${_file}"
    "if(${name}_cases)\n"
    "  set_tests_properties(\${${name}_cases} PROPERTIES ENVIRONMENT [==[${_environment}]==]"
    " LABELS [==[${ARG_LABELS}]==]")
  if(ARG_TIMEOUT)
    file(APPEND "${_file}" " TIMEOUT ${ARG_TIMEOUT}")
  endif()
  file(APPEND "${_file}" ")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_file}")
endfunction()

# How a test is declared: a name "<area>.<case>" and exactly one kind, what the
# test needs to run, as a ctest label, so that a runner picks tests by kind
# (`ctest -L unit`, `ctest -LE 'session|wine|web|measure'`):
#   unit     no display, no server, no GPU: logic against fakes and files
#   gl       renders offscreen (SDL's offscreen driver, EGL on llvmpipe)
#   session  runs inside private servers: X, Wayland, PulseAudio, PipeWire
#            (the session scripts of tests/harness/session_lib.sh)
#   wine     the Windows build, under Wine
#   web      the page in a browser
#   measure  judges timing (lag, latency, dropouts, how long something took);
#            holds the lock "timing", so no two of them share the machine
# A session's time limit (VOSTREL_SESSION_LIMIT) follows from the test's
# TIMEOUT, less room for the session's cleanup, so that a hang ends with every
# server stopped before ctest kills the test.
set(VOSTREL_TEST_KINDS unit gl session wine web measure)

function(_vostrel_test_kind name kind)
  if(NOT kind)
    message(FATAL_ERROR "test ${name}: KIND is one of ${VOSTREL_TEST_KINDS}")
  endif()
  if(NOT kind IN_LIST VOSTREL_TEST_KINDS)
    message(FATAL_ERROR "test ${name}: KIND ${kind} is none of ${VOSTREL_TEST_KINDS}")
  endif()
endfunction()

# vostrel_test(NAME area.case KIND kind [TIMEOUT seconds] [LABELS extra...]
#              COMMAND command... [PROPERTIES name value...])
# TIMEOUT is required of the kinds that start servers or Wine (and is given
# here, never among PROPERTIES).
function(vostrel_test)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "NAME;KIND;TIMEOUT" "COMMAND;LABELS;PROPERTIES")
  if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_NAME OR NOT ARG_COMMAND)
    message(FATAL_ERROR "vostrel_test(NAME area.case KIND kind COMMAND ...): ${ARGV}")
  endif()
  if(NOT ARG_NAME MATCHES "^[a-z0-9_]+\\.[A-Za-z0-9_.]+$")
    message(FATAL_ERROR "test ${ARG_NAME}: the name is <area>.<case>, in lower case")
  endif()
  _vostrel_test_kind(${ARG_NAME} "${ARG_KIND}")
  if(ARG_KIND MATCHES "^(session|wine|measure)$" AND NOT ARG_TIMEOUT)
    message(FATAL_ERROR "test ${ARG_NAME}: a ${ARG_KIND} test gives its TIMEOUT")
  endif()
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_COMMAND})
  if(ARG_PROPERTIES)
    set_tests_properties(${ARG_NAME} PROPERTIES ${ARG_PROPERTIES})
  endif()
  set_tests_properties(${ARG_NAME} PROPERTIES LABELS "${ARG_KIND};${ARG_LABELS}")
  if(ARG_TIMEOUT)
    # Room for the cleanup: a tenth of the time, between 20 s and a minute.
    math(EXPR room "${ARG_TIMEOUT} / 10")
    if(room LESS 20)
      set(room 20)
    elseif(room GREATER 60)
      set(room 60)
    endif()
    math(EXPR limit "${ARG_TIMEOUT} - ${room}")
    set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    set_property(TEST ${ARG_NAME} APPEND PROPERTY ENVIRONMENT VOSTREL_SESSION_LIMIT=${limit})
  endif()
  if(ARG_KIND STREQUAL "measure")
    set_property(TEST ${ARG_NAME} APPEND PROPERTY RESOURCE_LOCK timing)
  endif()
endfunction()

# vostrel_gtest(executable KIND kind [AREA area] SOURCES ... LIBS ...): a gtest
# executable whose cases become the tests "<area>.<Suite>.<Case>", each with the
# executable's kind. AREA is the folder's name unless given.
function(vostrel_gtest name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "KIND;AREA" "SOURCES;LIBS")
  _vostrel_test_kind(${name} "${ARG_KIND}")
  if(NOT ARG_AREA)
    get_filename_component(ARG_AREA ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} TEST_PREFIX "${ARG_AREA}." DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 LABELS ${ARG_KIND})
endfunction()

# The check that every test of this build has exactly one kind: a test itself.
function(vostrel_test_kind_check)
  vostrel_test(NAME harness.every_test_has_one_kind KIND unit
    COMMAND ${CMAKE_SOURCE_DIR}/tests/harness/check_kinds.sh ${CMAKE_CTEST_COMMAND}
            ${CMAKE_BINARY_DIR} ${VOSTREL_TEST_KINDS}
    TIMEOUT 120)
endfunction()

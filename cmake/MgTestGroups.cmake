# Run by CTest before the tests start (a directory's TEST_INCLUDE_FILES):
# lists the cases of one GoogleTest program and declares its CTest tests.
#
# A test program is started once per group of cases, not once per case: a
# sanitized program takes a good part of a second to start, more than most
# cases take to run, and the suite has thousands of cases. A group is the
# cases of one suite, at most GROUP_SIZE of them; the CTest test is named
# after the suite ("TMemData", "MainWindowTest.2" for its second group).
# With MG_CTEST_CASES=1 in the environment every case is a test of its own,
# named Suite.Case, as when working on a single case. With
# MG_CTEST_TOGETHER=1 (tools/test's whole run, which selects nothing) the
# groups of the suites that are not long share entries, eight groups in the
# order of the listing to an entry named after the program
# ("mg_test_app.3"): a program's start and its leak check at exit cost more
# than many a suite's cases (929 entries took some 1,540 processor-seconds,
# 304 took 1,420). A selection keeps the suites' own
# entries, so that it runs exactly what it names.
#
# The program's entries under a virtual X server (mg_test_under_xvfb) are
# made here too: every entry that runs a test program is made by `emit`,
# which tells CTest of the code a program answers when it skipped every case
# (tests/support/TestMain.cpp), so that no entry reports a skip as a failure.
#
# Every entry runs under tools/test-watchdog (WATCHDOG), which ends it past
# a limit of its own, printing where its threads stood; CTest's TIMEOUT,
# MARGIN seconds later, only backs it up. A unit entry's limit is BASE_LIMIT
# seconds (the program's start and its leak check at exit on a loaded
# machine) and LIMIT_PER_COST for each unit of its COST (a case's share of
# the program's time, CASE_COST or a long suite's own), at most 1,200 s:
# some times what the entry takes on two loaded cores.
#
# Variables: TEST_EXECUTABLE, CTEST_FILE, GROUP_SIZE, CASE_COST (a case's
# share of the program's run time, for CTest's ordering), LONG_SUITES
# ("SUITE:COST" each: a suite whose every case is an entry of its own,
# weighing COST), WATCHDOG, MARGIN, BASE_LIMIT, LIMIT_PER_COST,
# TEST_ENVIRONMENT (a list); XVFB_ENTRIES (records "NAME|SCREEN|FILTER|
# LIMIT|COST"), XVFB_COMMAND (tests/with-xvfb), XVFB_ENVIRONMENT.

set(together OFF)
if("$ENV{MG_CTEST_CASES}" STREQUAL "1")
  set(default_group_size 1)
else()
  set(default_group_size ${GROUP_SIZE})
  if("$ENV{MG_CTEST_TOGETHER}" STREQUAL "1")
    set(together ON)
  endif()
endif()
get_filename_component(program "${TEST_EXECUTABLE}" NAME)

execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# The listing: "Suite." lines, each followed by its cases indented by two
# spaces; parameterised ones carry a comment after "#".
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*" "" line "${line}")
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(cases_${key} "")
  elseif(line MATCHES "^  ([^ ]+)$")
    list(APPEND cases_${key} "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(script "")
# An entry running the program, after `runner` (the words of a command that
# runs it, quoted; may be empty), on the cases `filter` matches, under the
# watchdog's `limit`.
macro(emit_entry name runner filter limit cost environment)
  math(EXPR timeout "${limit} + ${MARGIN}")
  string(APPEND script
    "add_test([==[${name}]==] [==[${WATCHDOG}]==] ${limit} ${runner} [==[${TEST_EXECUTABLE}]==]"
    " [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${timeout} COST ${cost}"
    " SKIP_RETURN_CODE 77"
    " ENVIRONMENT [==[${environment}]==])\n")
endmacro()
# Adds a pattern to a --gtest_filter list (patterns joined by ":").
macro(add_pattern list pattern)
  if("${${list}}" STREQUAL "")
    set(${list} "${pattern}")
  else()
    string(APPEND ${list} ":${pattern}")
  endif()
endmacro()
# An entry of the program's own cases, limited by its cost.
macro(emit name filter count)
  math(EXPR cost "${count} * ${case_cost}")
  math(EXPR limit "${BASE_LIMIT} + ${cost} * ${LIMIT_PER_COST}")
  if(limit GREATER 1200)
    set(limit 1200)
  endif()
  emit_entry("${name}" "" "${filter}" ${limit} ${cost} "${TEST_ENVIRONMENT}")
endmacro()
# A group of a suite that is not long: its own entry, or with MG_CTEST_TOGETHER
# a part of the program's next shared one, which is made once it holds eight
# groups (and at the end, by emit_shared).
set(shared_filter "")
set(shared_groups 0)
set(shared_count 0)
set(shared_number 0)
macro(emit_shared)
  if(shared_groups GREATER 0)
    math(EXPR shared_number "${shared_number} + 1")
    emit("${program}.${shared_number}" "${shared_filter}" ${shared_count})
    set(shared_filter "")
    set(shared_groups 0)
    set(shared_count 0)
  endif()
endmacro()
macro(emit_group name filter count)
  if(together)
    add_pattern(shared_filter "${filter}")
    math(EXPR shared_groups "${shared_groups} + 1")
    math(EXPR shared_count "${shared_count} + ${count}")
    if(shared_groups EQUAL 8)
      emit_shared()
    endif()
  else()
    emit("${name}" "${filter}" ${count})
  endif()
endmacro()

foreach(long IN LISTS LONG_SUITES)
  if(NOT long MATCHES "^([^:]+):([0-9]+)$")
    message(FATAL_ERROR "not a long suite (SUITE:COST): ${long}")
  endif()
  set(long_suite "${CMAKE_MATCH_1}")
  set(long_cost "${CMAKE_MATCH_2}")
  # (CTest reads this file without the policy that allows IN_LIST.)
  list(FIND suites "${long_suite}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${TEST_EXECUTABLE} has no suite ${long_suite}")
  endif()
  string(MAKE_C_IDENTIFIER "${long_suite}" key)
  set(long_cost_${key} ${long_cost})
endforeach()

foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  list(LENGTH cases_${key} total)
  if(total EQUAL 0)
    continue()
  endif()
  set(group_size ${default_group_size})
  set(case_cost ${CASE_COST})
  if(DEFINED long_cost_${key})
    set(group_size 1)
    set(case_cost ${long_cost_${key}})
  endif()
  if(group_size EQUAL 1)
    foreach(case IN LISTS cases_${key})
      if(DEFINED long_cost_${key})
        emit("${suite}.${case}" "${suite}.${case}" 1)
      else()
        emit_group("${suite}.${case}" "${suite}.${case}" 1)
      endif()
    endforeach()
    continue()
  endif()
  # Groups of nearly equal size, none larger than GROUP_SIZE.
  math(EXPR groups "(${total} + ${group_size} - 1) / ${group_size}")
  set(index 0)
  set(group 1)
  set(filter "")
  set(count 0)
  foreach(case IN LISTS cases_${key})
    add_pattern(filter "${suite}.${case}")
    math(EXPR index "${index} + 1")
    math(EXPR count "${count} + 1")
    math(EXPR boundary "(${total} * ${group} + ${groups} - 1) / ${groups}")
    if(index EQUAL boundary)
      if(groups EQUAL 1)
        set(name "${suite}")
        set(filter "${suite}.*")
      else()
        set(name "${suite}.${group}")
      endif()
      emit_group("${name}" "${filter}" ${count})
      math(EXPR group "${group} + 1")
      set(filter "")
      set(count 0)
    endif()
  endforeach()
endforeach()

emit_shared()

foreach(entry IN LISTS XVFB_ENTRIES)
  if(NOT entry MATCHES "^([^|]+)\\|([^|]*)\\|([^|]+)\\|([0-9]+)\\|([0-9]+)$")
    message(FATAL_ERROR "not an entry under Xvfb: ${entry}")
  endif()
  set(runner "[==[${XVFB_COMMAND}]==]")
  set(screen "${CMAKE_MATCH_2}")
  if(screen)
    string(APPEND runner " [==[${screen}]==]")
  endif()
  emit_entry("${CMAKE_MATCH_1}" "${runner}" "${CMAKE_MATCH_3}" ${CMAKE_MATCH_4} ${CMAKE_MATCH_5} "${XVFB_ENVIRONMENT}")
endforeach()

file(WRITE "${CTEST_FILE}" "${script}")

# Helpers shared by every folder's CMakeLists.txt.

if(DEFINED ENV{CCACHE_DISABLE})
elseif(NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(MG_CCACHE ccache)
  if(MG_CCACHE)
    # ccache with paths relative to the checkout, and precompiled headers
    # known by what they are made of (tools/ccache-launch), so that a second
    # clone or worktree of the tree finds the first one's objects.
    set(CMAKE_C_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/tools/ccache-launch)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/tools/ccache-launch)
  endif()
endif()

# lld links the large sanitized programs in a fraction of ld's time.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld MG_HAVE_LLD)
if(MG_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

add_compile_options(-Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ takes TObject's destroying operator delete for a mismatch with the
  # plain operator new of every class derived from it (a false positive);
  # the sanitized clang build checks new/delete pairs at run time instead.
  add_compile_options(-Wno-mismatched-new-delete)
  # g++ 12 reports two faults inside libstdc++ itself once it is inlined:
  # overlapping copies in std::string's assignments (`s = "0"`) and an
  # unbounded memcmp in the comparison of byte vectors (a map keyed by them).
  # Both are known false positives of that release, not faults of the callers.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict -Wno-stringop-overread)
  endif()
endif()
if(MG_WERROR)
  add_compile_options(-Werror)
endif()
if(MG_SANITIZE)
  # -O1 keeps sanitized builds and test runs quick; the sanitizers need no more.
  # Line tables are all the debug information a sanitizer's report or a
  # backtrace uses, and the stack frames ASan would keep for use after return
  # (off unless ASAN_OPTIONS turns it on) are left out: each costs about a
  # tenth of the compile.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -O1 -gline-tables-only
                      -fsanitize-address-use-after-return=never)
  add_link_options(-fsanitize=address,undefined)
endif()
# Every test checks for leaks: a block of ours left at exit fails it, though a
# library allocated it. The libraries' own lasting blocks are suppressed in
# one file (tests/lsan.supp), and the report of what was suppressed stays
# off stderr, where the end-to-end scripts look for trouble. Whole programs
# (e2e, Xvfb) get the same sanitizer options as tools/test exports.
set(MG_LSAN_OPTIONS "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
set(MG_LEAK_CHECK_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1" "${MG_LSAN_OPTIONS}")
# Tests on a real display run on a virtual X server of their own, started by
# tests/with-xvfb; without Xvfb they are not added.
find_program(MG_XVFB_SERVER Xvfb)
set(MG_WITH_XVFB ${PROJECT_SOURCE_DIR}/tests/with-xvfb)
# Every CTest entry's command runs under tools/test-watchdog with a limit of
# its own, a few times the entry's usual length on two loaded cores: past it
# the watchdog prints the stacks of the entry's programs' threads and ends
# it, so that a hang fails in minutes and says where it stood. CTest's own
# TIMEOUT, MG_WATCHDOG_MARGIN seconds later (the stacks take gdb a while),
# only backs it up: CTest ends an entry without a word.
set(MG_TEST_WATCHDOG ${PROJECT_SOURCE_DIR}/tools/test-watchdog)
set(MG_WATCHDOG_MARGIN 120)
# A unit-test entry's limit (cmake/MgTestGroups.cmake): this many seconds,
# and this many for each unit of its COST. A group of three cases of
# mg_test_app (COST 60) took 47 to 138 s on two cores beside six busy
# loops and five other entries; in a whole run eight groups share an entry.
set(MG_UNIT_BASE_LIMIT 180)
set(MG_UNIT_LIMIT_PER_COST 2)

# mg_add_test(<name> <seconds> <command> [<args>...])
# A CTest entry running <command> (a path or a generator expression: a
# target's name is not looked up) under the watchdog, limited to <seconds>.
function(mg_add_test name seconds)
  add_test(NAME ${name} COMMAND ${MG_TEST_WATCHDOG} ${seconds} ${ARGN})
  math(EXPR timeout "${seconds} + ${MG_WATCHDOG_MARGIN}")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout})
endfunction()
if(MG_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(WARNING "MG_FUZZ needs clang; fuzz targets are not built")
  set(MG_FUZZ OFF)
endif()
# With MG_FUZZ the files the fuzz targets aim at (a library's FUZZED files,
# mg_batches) carry the fuzzers' coverage instrumentation, so a target is
# guided through the parser it feeds and not only through its own file. The
# rest of the code goes without: instrumented, every library file took a
# fifth longer to compile and the test programs ran a sixth to a third
# slower, for coverage no fuzz target asked for.

# Every include is written from the repository root: #include "platform/rtl/Variant.h".
set(MG_SOURCE_ROOT ${CMAKE_SOURCE_DIR})

# mg_share_standard_headers(<target> library|fuzzed|test)
# The standard headers most files include (and GoogleTest, for the tests),
# parsed once for every target of a kind rather than once a file: in the
# sanitized build the standard headers alone are about a quarter of a library
# file's compile. One header is made for the libraries, one for the files
# with the fuzzers' coverage (mg_fuzz_coverage, mg_fuzz) and one for the test
# code (the three are compiled with different options), by the first target
# of the kind; the others use it. A header of each target's own was made again
# by every fresh clone (its absolute paths keep it out of the compiler cache):
# over 30 of them took a third of a warm clone's build.
function(mg_share_standard_headers target kind)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  get_property(owner GLOBAL PROPERTY MG_PCH_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    set(headers <algorithm> <cstdint> <cstring> <functional> <map> <memory> <string> <vector>)
    if(kind STREQUAL "test")
      list(APPEND headers <gtest/gtest.h>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
    set_property(GLOBAL PROPERTY MG_PCH_${kind} ${target})
  endif()
  # Without the times of the files it was made from, the header can be
  # taken from ccache by a fresh clone, whose files are all new.
  target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
endfunction()

# mg_library(<name> [DEPS <targets>...] [PUBLIC_LIBS <libs>...] [EXCLUDE <files>...]
#            [SOURCES <files>...] [ALONE <files>...] [FUZZED <files>...|ALL])
# One static library made of the .cpp files in the calling folder (not its
# sub-folders), or of the SOURCES given (paths relative to the calling
# folder), compiled in batches (mg_batches) but for the ALONE files, which
# are compiled on their own (a file that cannot share the others' headers).
# FUZZED names the files fuzz targets feed (ALL: every file), which get the
# fuzzers' coverage (mg_batches). A folder with no sources yet gives an
# interface library, so the dependency graph is declared before the code
# arrives.
function(mg_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS;EXCLUDE;SOURCES;ALONE;FUZZED" ${ARGN})
  if(ARG_SOURCES)
    set(sources "")
    foreach(source ${ARG_SOURCES})
      get_filename_component(path ${source} ABSOLUTE)
      list(APPEND sources ${path})
    endforeach()
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    add_library(${name} STATIC)
    foreach(file ${ARG_ALONE})
      get_filename_component(path ${file} ABSOLUTE)
      list(REMOVE_ITEM sources ${path})
      target_sources(${name} PRIVATE ${path})
    endforeach()
    mg_batches(${name} ${MG_LIBRARY_BATCH} ${sources} FUZZED ${ARG_FUZZED})
    target_include_directories(${name} PUBLIC ${MG_SOURCE_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
    set_property(TARGET ${name} PROPERTY MG_PRODUCT_LIBRARY ON)
    # Not for g++ (mg_share_standard_headers): g++ 12 at -O3 then reports
    # overflows in std::string's copies inlined into our code that it does
    # not see when the same headers are included by the file.
    mg_share_standard_headers(${name} library)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${MG_SOURCE_ROOT})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
  endif()
endfunction()

# mg_build_paths(<target> <header> [PUBLIC] <name> <path> [<name> <path>]...)
# Paths of this checkout or build that a program's code needs, as constant
# strings (`const char <name>[]`) declared in a header generated in the
# calling folder's build folder (its code includes <header>) and defined in
# a source of their own added to the target. Neither compile definitions
# nor the header's text: a path differs from clone to clone, and where a
# file sees it ccache misses on every fresh clone, for the whole batch the
# file is compiled in. Only the small source with the paths misses. PUBLIC
# gives the header to the target's users too.
function(mg_build_paths target header)
  set(scope PRIVATE)
  if(ARGN AND ARGV2 STREQUAL "PUBLIC")
    set(scope PUBLIC)
    list(POP_FRONT ARGN)
  endif()
  set(declarations "// Generated by CMake: paths of this checkout and build.\n#pragma once\n")
  set(definitions "// Generated by CMake: paths of this checkout and build.\n#include \"${header}\"\n")
  while(ARGN)
    list(POP_FRONT ARGN name path)
    string(APPEND declarations "extern const char ${name}[];\n")
    string(APPEND definitions "const char ${name}[] = \"${path}\";\n")
  endwhile()
  get_filename_component(stem ${header} NAME_WE)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${header} CONTENT "${declarations}")
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${stem}.cpp CONTENT "${definitions}")
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${stem}.cpp)
  target_include_directories(${target} ${scope} ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# mg_test_code(<target>)
# The test programs' own code. With the sanitizers it is built without
# optimisation (the code under test keeps -O1, and every check: the
# sanitizers instrument -O0 code fully, and clang's warnings do not depend
# on optimisation). That halves the compile time of a test file.
function(mg_test_code target)
  if(MG_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# mg_code_under_test_first(<program>)
# Links the libraries of this tree that a test program uses (wholly, and
# before its own files) so that their optimised copies of inline and
# template code are the program's. The linker keeps the first copy it meets
# of such code, and test code compiled without optimisation (mg_test_code)
# would otherwise have given the code under test its unoptimised
# std::string and containers: two of the HTML view's long-page cases took
# 64 processor-seconds where they now take 40. Call it after the program's
# target_link_libraries.
function(mg_code_under_test_first program)
  if(NOT MG_SANITIZE)
    return()
  endif()
  set(seen "")
  set(archives "")
  get_target_property(pending ${program} LINK_LIBRARIES)
  while(pending)
    list(POP_FRONT pending item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(NOT TARGET ${item} OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(type ${item} TYPE)
    get_target_property(product ${item} MG_PRODUCT_LIBRARY)
    if(product AND type STREQUAL "STATIC_LIBRARY")
      list(APPEND archives "$<TARGET_FILE:${item}>")
    endif()
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${item} LINK_LIBRARIES)
      if(direct)
        list(APPEND pending ${direct})
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND pending ${interface})
    endif()
  endwhile()
  if(archives)
    list(JOIN archives " " joined)
    target_link_options(${program} PRIVATE "SHELL:-Wl,--whole-archive ${joined} -Wl,--no-whole-archive")
  endif()
endfunction()

# mg_test_tool(<target>)
# A program the tests drive the program with from outside (mg-xdesk, which
# sends X input and reads the screen back): not code under test, so built
# optimised and without the sanitizers and the fuzzers' coverage, which only
# slowed every reading of the screen (a quarter of a desktop suite's time).
function(mg_test_tool target)
  if(MG_SANITIZE OR MG_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=all -O2)
    target_link_options(${target} PRIVATE -fno-sanitize=all)
  endif()
endfunction()

# mg_batches(<target> <size> <sources>... [FUZZED <files>...|ALL])
# Compiles a target's files a few at a time: each batch is one generated file
# that includes them (written from the repository root, so it reads the same
# in every clone and ccache finds it), and the headers the files share are
# parsed and their inline code generated once a batch, not once a file. With
# the sanitizers a file's own code is often smaller than what it generates of
# its headers: a batch of eight library files takes about two thirds of the
# time its files take alone, a batch of eight test files less than half.
# What a file declares at namespace scope is seen by the files after it in
# its batch, so the names private to a file (its unnamed namespace, its
# statics) differ from those of the other files of its target: a clash is a
# compile error, and what several files share belongs in a header. A size of
# 1 compiles every file alone. The FUZZED files (names relative to the
# calling folder; ALL: every file) are batched apart and, with MG_FUZZ, get
# the fuzzers' coverage instrumentation.
function(mg_batches target size)
  cmake_parse_arguments(ARG "" "" "FUZZED" ${ARGN})
  set(sources ${ARG_UNPARSED_ARGUMENTS})
  set(fuzzed "")
  if(MG_FUZZ AND ARG_FUZZED)
    if(ARG_FUZZED STREQUAL "ALL")
      set(fuzzed ${sources})
    else()
      foreach(file ${ARG_FUZZED})
        get_filename_component(path ${file} ABSOLUTE)
        if(NOT path IN_LIST sources)
          message(FATAL_ERROR "mg_batches(${target}): FUZZED ${file} is not one of its files")
        endif()
        list(APPEND fuzzed ${path})
      endforeach()
    endif()
    list(REMOVE_ITEM sources ${fuzzed})
  endif()
  if(size LESS_EQUAL 1)
    target_sources(${target} PRIVATE ${sources})
    mg_fuzz_coverage(${target} ${fuzzed})
    return()
  endif()
  mg_batch_files(${target} ${size} batch plain_batches ${sources})
  mg_batch_files(${target} ${size} fuzzed fuzzed_batches ${fuzzed})
  target_sources(${target} PRIVATE ${plain_batches})
  mg_fuzz_coverage(${target} ${fuzzed_batches})
  # g++ takes a file included by a batch for a header, and warns of a class
  # in it with a member of a type of the file's unnamed namespace, which in
  # a header would break the one-definition rule. The file is compiled once.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  # Listed for editors and for the dependencies CMake draws from sources;
  # compiled only through their batch.
  target_sources(${target} PRIVATE ${sources} ${fuzzed})
  set_source_files_properties(${sources} ${fuzzed} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

# mg_batch_files(<target> <size> <kind> <out-var> <sources>...)
# The batch files of mg_batches, <target>_<kind><n>.cpp, listed in <out-var>.
function(mg_batch_files target size kind out_var)
  set(sources ${ARGN})
  set(batches "")
  list(SORT sources)
  list(LENGTH sources count)
  set(batch 0)
  set(index 0)
  set(content "")
  foreach(source ${sources})
    file(RELATIVE_PATH relative ${MG_SOURCE_ROOT} ${source})
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR index "${index} + 1")
    math(EXPR full "${index} % ${size}")
    if(full EQUAL 0 OR index EQUAL count)
      set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${kind}${batch}.cpp)
      file(GENERATE OUTPUT ${out}
           CONTENT "// Generated by CMake: files compiled as one (mg_batches).\n${content}")
      list(APPEND batches ${out})
      set(content "")
      math(EXPR batch "${batch} + 1")
    endif()
  endforeach()
  set(${out_var} ${batches} PARENT_SCOPE)
endfunction()

# mg_fuzz_coverage(<target> <files>...)
# Compiles these files of the target (none given: nothing) with the fuzzers'
# coverage instrumentation, in an object library of their own,
# <target>_fuzzed, whose objects the target takes, with the target's
# includes, definitions and dependencies. clang takes a precompiled header
# only with the options it was made with, so they have one of their own kind
# ("fuzzed", mg_share_standard_headers), which the fuzz targets' own files
# share (mg_fuzz).
function(mg_fuzz_coverage target)
  if(NOT ARGN)
    return()
  endif()
  set(objects ${target}_fuzzed)
  if(NOT TARGET ${objects})
    add_library(${objects} OBJECT)
    target_compile_options(${objects} PRIVATE -fsanitize=fuzzer-no-link)
    target_include_directories(${objects} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${objects} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_link_libraries(${objects} PRIVATE $<TARGET_PROPERTY:${target},LINK_LIBRARIES>)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${objects}>)
    mg_share_standard_headers(${objects} fuzzed)
  endif()
  target_sources(${objects} PRIVATE ${ARGN})
endfunction()

# A library's files eight to a batch, a test program's sixteen
# (MG_LIBRARY_BATCH, MG_TEST_BATCH; 1 compiles every file alone). Sixteen
# test files take about a tenth less processor time than two batches of
# eight (the test code, unoptimised, spends more of its time in the
# headers); sixteen library files took only a few per cent less, and a
# change to one file compiles its whole batch again.
set(MG_LIBRARY_BATCH 8 CACHE STRING "Library files compiled together as one (1: each alone)")
set(MG_TEST_BATCH 16 CACHE STRING "Test files compiled together as one (1: each alone)")

# mg_test_fixture(<name> SOURCES <files>... DEPS <targets>...)
# Support code that several test programs share (a window-system fixture, a
# test dataset, the command-server double's launcher), compiled once as a
# library of its own that each of them links. The calling folder's own test
# program (mg_test, called after this) leaves these files out.
function(mg_test_fixture name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} GTest::gmock)
  target_include_directories(${name} PUBLIC ${MG_SOURCE_ROOT})
  mg_test_code(${name})
  mg_share_standard_headers(${name} test)
  foreach(source ${ARG_SOURCES})
    get_filename_component(path ${source} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY MG_TEST_FIXTURE_SOURCES ${path})
  endforeach()
endfunction()

# mg_test(<name> DEPS <targets>... [ALONE <files>...]
#         [GROUP <cases>] [CASE_COST <n>] [LONG <suite>:<cost>...])
# One GoogleTest executable from the .cpp files of the calling folder,
# compiled in batches (mg_batches), but for the ALONE files, which are
# compiled on their own (a file that cannot share the others' headers).
# GoogleTest and the common standard headers are precompiled once for every
# test program (mg_share_standard_headers). CTest starts the
# program once per suite, or per GROUP cases of a suite where its cases are
# long, or for eight of those together in a whole run (MG_CTEST_TOGETHER,
# cmake/MgTestGroups.cmake); CASE_COST is a case's weight in CTest's
# ordering (the longest start first). A LONG suite, whose cases each take
# up to minutes, has every case an entry of its own, weighing <cost>, so
# that they run beside each other.
function(mg_test name)
  cmake_parse_arguments(ARG "" "GROUP;CASE_COST" "DEPS;ALONE;LONG" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  get_property(fixtures DIRECTORY PROPERTY MG_TEST_FIXTURE_SOURCES)
  if(fixtures)
    list(REMOVE_ITEM sources ${fixtures})
  endif()
  add_executable(${name})
  foreach(file ${ARG_ALONE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  mg_batches(${name} ${MG_TEST_BATCH} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} mg_test_support mg_test_main GTest::gmock)
  mg_test_code(${name})
  mg_code_under_test_first(${name})
  mg_share_standard_headers(${name} test)
  if(NOT ARG_GROUP)
    set(ARG_GROUP 1000)
  endif()
  if(NOT ARG_CASE_COST)
    set(ARG_CASE_COST 1)
  endif()
  # Listed when CTest starts, as the program is then built; listed again
  # only when the program, this file or MgTestGroups.cmake changes. The
  # environment is CTest's (MG_CTEST_CASES, MG_CTEST_TOGETHER), each way of
  # cutting the cases listed in a file of its own.
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  string(CONCAT include_content
    "if(EXISTS \"$<TARGET_FILE:${name}>\")\n"
    "  set(mode groups)\n"
    "  if(\"\$ENV{MG_CTEST_CASES}\" STREQUAL \"1\")\n"
    "    set(mode cases)\n"
    "  elseif(\"\$ENV{MG_CTEST_TOGETHER}\" STREQUAL \"1\")\n"
    "    set(mode together)\n"
    "  endif()\n"
    "  set(tests_file \"${base}_\${mode}.cmake\")\n"
    "  if(NOT EXISTS \"\${tests_file}\" OR NOT \"\${tests_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${name}>\"\n"
    "     OR NOT \"\${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\"\n"
    "     OR NOT \"\${tests_file}\" IS_NEWER_THAN [==[${PROJECT_SOURCE_DIR}/cmake/MgTestGroups.cmake]==])\n"
    "    set(TEST_EXECUTABLE [==[$<TARGET_FILE:${name}>]==])\n"
    "    set(CTEST_FILE \"\${tests_file}\")\n"
    "    set(GROUP_SIZE ${ARG_GROUP})\n"
    "    set(CASE_COST ${ARG_CASE_COST})\n"
    "    set(LONG_SUITES [==[${ARG_LONG}]==])\n"
    "    set(WATCHDOG [==[${MG_TEST_WATCHDOG}]==])\n"
    "    set(MARGIN ${MG_WATCHDOG_MARGIN})\n"
    "    set(BASE_LIMIT ${MG_UNIT_BASE_LIMIT})\n"
    "    set(LIMIT_PER_COST ${MG_UNIT_LIMIT_PER_COST})\n"
    "    set(TEST_ENVIRONMENT [==[${MG_LSAN_OPTIONS}]==])\n"
    "    set(XVFB_ENTRIES [==[$<TARGET_PROPERTY:${name},MG_XVFB_ENTRIES>]==])\n"
    "    set(XVFB_COMMAND [==[${MG_WITH_XVFB}]==])\n"
    "    set(XVFB_ENVIRONMENT [==[${MG_LEAK_CHECK_ENVIRONMENT};MG_XVFB=1]==])\n"
    "    include([==[${PROJECT_SOURCE_DIR}/cmake/MgTestGroups.cmake]==])\n"
    "  endif()\n"
    "  include(\"\${tests_file}\")\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${include_content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# mg_test_under_xvfb(<program> <name> FILTER <cases> [SCREEN <WIDTHxHEIGHT>]
#                    [TIMEOUT <seconds>] [COST <n>])
# A CTest entry <name> that runs the cases of the test program <program>
# (mg_test) that FILTER matches on a virtual X server of their own
# (tests/with-xvfb; 1280x1024 unless SCREEN says), the leak checks on and
# MG_XVFB=1 set, under the watchdog's limit of TIMEOUT seconds. Made with the program's other entries (MgTestGroups.cmake),
# so that like them it is reported skipped when every case skipped, and
# failed when the filter matches no case. Without Xvfb there is none.
function(mg_test_under_xvfb program name)
  cmake_parse_arguments(ARG "" "FILTER;SCREEN;TIMEOUT;COST" "" ${ARGN})
  if(NOT ARG_FILTER)
    message(FATAL_ERROR "mg_test_under_xvfb(${name}): a FILTER is required")
  endif()
  if(NOT MG_XVFB_SERVER OR NOT TARGET ${program})
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 1)
  endif()
  set_property(TARGET ${program} APPEND PROPERTY MG_XVFB_ENTRIES
               "${name}|${ARG_SCREEN}|${ARG_FILTER}|${ARG_TIMEOUT}|${ARG_COST}")
endfunction()

# mg_fuzz(<name> SOURCE <file> DEPS <targets>... CORPUS <dir>)
# A libFuzzer target. The corpus folder, kept in the repository, is replayed by
# CTest on every run; tools/test also fuzzes each target briefly.
function(mg_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "DEPS" ${ARGN})
  if(NOT ARG_CORPUS)
    message(FATAL_ERROR "mg_fuzz(${name}): a CORPUS folder is required")
  endif()
  if(NOT MG_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCE})
  # Compiled as the files it feeds are (mg_fuzz_coverage), with their
  # precompiled header; linked with libFuzzer's main. For libFuzzer that is
  # the same as compiling with -fsanitize=fuzzer.
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  mg_share_standard_headers(${name} fuzzed)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY MG_FUZZ_TARGETS ${name})
  set_property(TARGET ${name} PROPERTY MG_CORPUS ${ARG_CORPUS})
  mg_add_test(${name}.corpus 300 $<TARGET_FILE:${name}> -runs=0 ${ARG_CORPUS})
  # Not among the last to start: the HTML view's replays take 15 to 60 s on
  # two busy processors, and with no COST they ended the run.
  set_tests_properties(${name}.corpus PROPERTIES ENVIRONMENT "${MG_LSAN_OPTIONS}" COST 30)
endfunction()

# mg_bench(<name> DEPS <targets>...)
function(mg_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main)
  # In a sanitized tree benchmarks are only kept compiling; figures come
  # from a Release build, which this leaves alone.
  mg_test_code(${name})
endfunction()

# Runs the resource compiler into <function>.cpp and adds it to the target.
# A target defined in another folder (mg_app, given forms/'s form files) gets
# no rule from a custom command made here, so a custom target of this folder
# runs the command before the target builds.
function(_mg_rescomp target function args deps)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp)
  add_custom_command(OUTPUT ${out}
                     COMMAND mg_rescomp ${out} ${function} ${args}
                     DEPENDS mg_rescomp ${deps}
                     COMMENT "Generating the resources of ${function}" VERBATIM)
  target_sources(${target} PRIVATE ${out})
  get_target_property(target_folder ${target} SOURCE_DIR)
  if(NOT target_folder STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    add_custom_target(${function} DEPENDS ${out})
    add_dependencies(${target} ${function})
  endif()
endfunction()

# mg_resources(<target> FUNCTION <name> [TYPE <type>] FILES <file>...)
# Embeds the files in <target> as resources named after their file names
# without extension, upper-cased ("menu_checked.bmp" -> MENU_CHECKED). The
# type is TYPE (a number or a name such as JPEG) or follows the extension:
# .bmp 2 (bitmap), .ico 14 (icon), .cur 12 (cursor), .jpg/.jpeg JPEG, else 10
# (RCDATA). The bytes are the files' own. The generated source defines
# `void <name>()` and `void Un<name>()`, which a unit's init and shutdown call.
function(mg_resources target)
  cmake_parse_arguments(ARG "" "FUNCTION;TYPE" "FILES" ${ARGN})
  if(NOT ARG_FUNCTION)
    message(FATAL_ERROR "mg_resources(${target}): FUNCTION is required")
  endif()
  set(args "")
  set(deps "")
  foreach(file ${ARG_FILES})
    get_filename_component(path ${file} ABSOLUTE)
    get_filename_component(stem ${file} NAME_WE)
    get_filename_component(ext ${file} LAST_EXT)
    string(TOLOWER "${ext}" ext)
    string(TOUPPER "${stem}" name)
    if(ARG_TYPE)
      set(type ${ARG_TYPE})
    elseif(ext STREQUAL ".bmp")
      set(type 2)
    elseif(ext STREQUAL ".ico")
      set(type 14)
    elseif(ext STREQUAL ".cur")
      set(type 12)
    elseif(ext STREQUAL ".jpg" OR ext STREQUAL ".jpeg")
      set(type JPEG)
    else()
      set(type 10)
    endif()
    list(APPEND args res ${type} ${name} ${path})
    list(APPEND deps ${path})
  endforeach()
  _mg_rescomp(${target} ${ARG_FUNCTION} "${args}" "${deps}")
endfunction()

# mg_forms(<target> FUNCTION <name> FILES <form.dfm>...)
# Converts text form files into binary form streams and embeds each as an
# RCDATA resource named after its root's class, where a form's constructor
# finds it (InitComponentFromResource). Registration as for mg_resources.
function(mg_forms target)
  cmake_parse_arguments(ARG "" "FUNCTION" "FILES" ${ARGN})
  if(NOT ARG_FUNCTION)
    message(FATAL_ERROR "mg_forms(${target}): FUNCTION is required")
  endif()
  set(args "")
  set(deps "")
  foreach(file ${ARG_FILES})
    get_filename_component(path ${file} ABSOLUTE)
    list(APPEND args form ${path})
    list(APPEND deps ${path})
  endforeach()
  _mg_rescomp(${target} ${ARG_FUNCTION} "${args}" "${deps}")
endfunction()

# Runs a sanitized program and checks the leak check's verdict on it.
#   cmake -DPROGRAM=<file> -DARGS=<argument> -DEXPECT=leak|clean -P ExpectLeak.cmake
# leak: the program exits nonzero and LeakSanitizer reports leaks on its
# output; clean: it exits 0 and nothing is reported.
execute_process(COMMAND "${PROGRAM}" ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(FIND "${out}" "ERROR: LeakSanitizer: detected memory leaks" report)
if(EXPECT STREQUAL "leak")
  if(status EQUAL 0 OR report EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} ${ARGS}: a leak was expected, the program exited ${status} with:\n${out}")
  endif()
elseif(EXPECT STREQUAL "clean")
  if(NOT status EQUAL 0 OR NOT report EQUAL -1 OR out MATCHES "Sanitizer")
    message(FATAL_ERROR "${PROGRAM} ${ARGS}: a clean run was expected, the program exited ${status} with:\n${out}")
  endif()
else()
  message(FATAL_ERROR "EXPECT must be leak or clean")
endif()
message(STATUS "${PROGRAM} ${ARGS}: ${EXPECT} as expected")

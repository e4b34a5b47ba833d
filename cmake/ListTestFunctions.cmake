# cmake -DEXECUTABLE=<QtTest executable> -DOUTPUT=<file> -P ListTestFunctions.cmake
# Writes the test functions of the executable, one name a line, for the ctest
# cases that kv_split_test registers. Fails when the executable lists none,
# so that a broken listing cannot pass as an empty test.
set(ENV{QT_QPA_PLATFORM} offscreen)
# Only listing: a sanitizer build's exit-time leak check on Qt's statics has
# no bearing on the list.
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND ${EXECUTABLE} -functions
  OUTPUT_VARIABLE listed
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} -functions failed (${status}): ${errors}")
endif()
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" signatures "${listed}")
set(names "")
foreach(signature ${signatures})
  string(REPLACE "()" "" name ${signature})
  string(APPEND names "${name}\n")
endforeach()
if(names STREQUAL "")
  message(FATAL_ERROR "${EXECUTABLE} lists no test function")
endif()
file(WRITE ${OUTPUT} "${names}")

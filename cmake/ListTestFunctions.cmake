# cmake -DEXECUTABLE=<QtTest executable> -DOUTPUT=<file> [-DROWS=<f1,f2...>]
#       -P ListTestFunctions.cmake
# Writes the test functions of the executable, one name a line, for the ctest
# cases that kv_split_test registers; a function named in ROWS is written as
# one line per row of its table, `<function>:<row>`. Fails when the
# executable lists none, or a function of ROWS has no rows, so that a broken
# listing cannot pass as an empty test.
cmake_policy(SET CMP0057 NEW) # if(IN_LIST)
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
if(signatures STREQUAL "")
  message(FATAL_ERROR "${EXECUTABLE} lists no test function")
endif()
set(tagged_lines "")
if(ROWS)
  execute_process(COMMAND ${EXECUTABLE} -datatags
    OUTPUT_VARIABLE tagged
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} -datatags failed (${status}): ${errors}")
  endif()
  string(REPLACE "\n" ";" tagged_lines "${tagged}")
endif()
string(REPLACE "," ";" by_row "${ROWS}")
foreach(name ${by_row})
  if(NOT "${name}()" IN_LIST signatures)
    message(FATAL_ERROR "${EXECUTABLE} has no test function ${name}")
  endif()
endforeach()
set(names "")
foreach(signature ${signatures})
  string(REPLACE "()" "" name ${signature})
  if(NOT name IN_LIST by_row)
    string(APPEND names "${name}\n")
    continue()
  endif()
  set(rows "")
  # "<class> <function> <row>", the row's name running to the line's end.
  foreach(line ${tagged_lines})
    if(line MATCHES "^[^ ]+ ${name} (.+)$")
      string(APPEND rows "${name}:${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  if(rows STREQUAL "")
    message(FATAL_ERROR "${EXECUTABLE} lists no row of ${name}")
  endif()
  string(APPEND names "${rows}")
endforeach()
file(WRITE ${OUTPUT} "${names}")

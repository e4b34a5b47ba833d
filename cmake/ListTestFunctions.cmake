# cmake -DEXECUTABLE=<QtTest executable> -DOUTPUT=<file> [-DROWS=<function>,...] -P ListTestFunctions.cmake
# Writes the ctest cases of the executable, one a line as "<name>|<argument>":
# each test function as a case of its own, and each data row of the functions
# named in ROWS as one ("<function>_<row>", the row's tag with every run of
# other characters than letters and digits made "_"; the argument
# "<function>:<tag>"). Fails when the executable lists no function, or a
# function of ROWS has no rows, so that a broken listing cannot pass as an
# empty test.
# Run with -P, outside any project: IN_LIST needs its policy.
cmake_policy(SET CMP0057 NEW)
set(ENV{QT_QPA_PLATFORM} offscreen)
# Only listing: a sanitizer build's exit-time leak check on Qt's statics has
# no bearing on the list.
set(ENV{ASAN_OPTIONS} detect_leaks=0)
# What the executable lists with the option, or the run fails.
function(listing option out)
  execute_process(COMMAND ${EXECUTABLE} ${option}
    OUTPUT_VARIABLE listed
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} ${option} failed (${status}): ${errors}")
  endif()
  set(${out} "${listed}" PARENT_SCOPE)
endfunction()
listing(-functions listed)
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" signatures "${listed}")
set(rowFunctions "")
if(DEFINED ROWS AND NOT ROWS STREQUAL "")
  string(REPLACE "," ";" rowFunctions "${ROWS}")
  # One line per row: the test class, the function, the tag.
  listing(-datatags tagged)
  string(REPLACE "\n" ";" tagLines "${tagged}")
endif()
set(cases "")
foreach(signature ${signatures})
  string(REPLACE "()" "" name ${signature})
  if(NOT name IN_LIST rowFunctions)
    string(APPEND cases "${name}|${name}\n")
    continue()
  endif()
  set(rows 0)
  foreach(line ${tagLines})
    if(line MATCHES "^[^ ]+ ${name} (.+)$")
      set(tag "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "[^A-Za-z0-9]+" "_" caseTag "${tag}")
      string(APPEND cases "${name}_${caseTag}|${name}:${tag}\n")
      math(EXPR rows "${rows} + 1")
    endif()
  endforeach()
  if(rows EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE}: ${name} lists no rows")
  endif()
endforeach()
if(cases STREQUAL "")
  message(FATAL_ERROR "${EXECUTABLE} lists no test function")
endif()
file(WRITE ${OUTPUT} "${cases}")

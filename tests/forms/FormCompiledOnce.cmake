# cmake -DNM=<nm> -DBUILD=<build dir> -P FormCompiledOnce.cmake
# Fails when an object file other than the form's own (forms/Forms.cpp)
# holds a compiled copy of the main form's set-up or texts: every caller goes
# through SetUpMainForm and RetranslateMainForm, so that the 5 000 generated
# lines are compiled once per build.
file(GLOB_RECURSE objects "${BUILD}/*.o")
list(FILTER objects EXCLUDE REGEX "/CMakeFiles/kvforms\\.dir/Forms\\.cpp\\.o$")
list(LENGTH objects count)
if(count LESS 50)
  message(FATAL_ERROR "found only ${count} object files under ${BUILD}: is it built?")
endif()
execute_process(COMMAND ${NM} -A --defined-only ${objects}
  OUTPUT_VARIABLE symbols
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed (${status})")
endif()
string(REGEX MATCHALL "[^\n]*13Ui_MainWindow(7setupUi|13retranslateUi)[^\n]*" copies "${symbols}")
if(copies)
  string(REPLACE ";" "\n" copies "${copies}")
  message(FATAL_ERROR "the main form is compiled outside forms/Forms.cpp; call SetUpMainForm or "
                      "RetranslateMainForm instead:\n${copies}")
endif()
message(STATUS "${count} object files, none compiles the main form")

# cmake -DCOMMAND=PROGRAM|ARG|... -DOUTPUT=FILE [-DCOMPARE=TOOL -DREFERENCE=FILE -DLABEL=NAME]
#       -P run_to_file.cmake
# Runs the command (its words joined by "|", since cmake would take options of
# its own from the words themselves) with its standard output in FILE and fails
# when it fails; with COMPARE, then compares FILE with REFERENCE and fails on
# any difference.
string(REPLACE "|" ";" command "${COMMAND}")
get_filename_component(dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
execute_process(COMMAND ${command} OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${command} failed: ${result}")
endif()
if(COMPARE)
  execute_process(COMMAND "${COMPARE}" "${REFERENCE}" "${OUTPUT}" --labels native "${LABEL}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${LABEL} differs from the native build (outputs: ${REFERENCE}, ${OUTPUT})")
  endif()
endif()

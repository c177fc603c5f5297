# cmake -DPROGRAM=<executable> -DEXPECTED=<file> -P CompareOutput.cmake
# Runs the program and fails unless it exits with 0 and its standard output
# equals the file's content.
execute_process(COMMAND "${PROGRAM}" OUTPUT_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${status}")
endif()
file(READ "${EXPECTED}" expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "The output differs from the page's.\n--- printed:\n${output}--- the page shows:\n${expected}")
endif()

# cmake -DNM=<nm> -DLIBRARY=<library> -DPRESENT=<text> -DABSENT=<text> -P LibrarySymbols.cmake
# Fails unless the library's demangled symbols name PRESENT and never ABSENT.
execute_process(COMMAND "${NM}" -C "${LIBRARY}" OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} could not list ${LIBRARY}: ${errors}")
endif()
string(FIND "${symbols}" "${PRESENT}" present)
if(present EQUAL -1)
  message(FATAL_ERROR "${LIBRARY} has no symbol naming ${PRESENT}: the listing is not what this check expects")
endif()
string(FIND "${symbols}" "${ABSENT}" absent)
if(NOT absent EQUAL -1)
  message(FATAL_ERROR "${LIBRARY} carries a symbol naming ${ABSENT}")
endif()

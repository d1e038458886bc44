# cmake -DNM=<nm> -DLIBRARY=<module> -DEXPECTED=<symbol>,<symbol>... -P CheckExports.cmake
# Fails unless the module's dynamic symbol table defines exactly the expected
# symbols.
execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()

string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(defined "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.* " "" name "${line}")
    list(APPEND defined "${name}")
endforeach()
list(SORT defined)

string(REPLACE "," ";" expected "${EXPECTED}")
list(SORT expected)

if(NOT defined STREQUAL expected)
    message(FATAL_ERROR "${LIBRARY} exports\n  ${defined}\nexpected\n  ${expected}")
endif()
message(STATUS "${LIBRARY} exports exactly: ${defined}")

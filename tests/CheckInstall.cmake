# cmake -DBUILD_DIR=<build folder> -DSTAGE=<empty folder> -DVST_DIR=<install folder>
#       -DEXPECTED=<file>,<file>... -P CheckInstall.cmake
# Runs the build's install step (what scripts/setup.sh does) into STAGE instead
# of the root, and fails unless VST_DIR then holds exactly the expected files.
file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${STAGE}" ${CMAKE_COMMAND} --install "${BUILD_DIR}"
    RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the install step failed")
endif()

file(GLOB installed RELATIVE "${STAGE}${VST_DIR}" "${STAGE}${VST_DIR}/*")
list(SORT installed)
string(REPLACE "," ";" expected "${EXPECTED}")
list(SORT expected)
file(REMOVE_RECURSE "${STAGE}")

if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "${VST_DIR} holds\n  ${installed}\nexpected\n  ${expected}")
endif()
message(STATUS "${VST_DIR} holds exactly: ${installed}")

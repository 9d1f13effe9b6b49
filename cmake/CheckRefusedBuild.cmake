# cmake -DBUILD_DIR=<build tree> -DTARGET=<target> [-DREFUSED=<count:error text, "|"-separated>]
#   -P CheckRefusedBuild.cmake
# Builds one target of the build tree, with the flags and include paths the tree gives it.
# Without REFUSED the build must succeed (a control: the command line works). With it, the
# build must fail, each error text (plain words, read as a regular expression) must come
# exactly as often as its count says, and no other compile error may come, so that the
# target fails for what it tries and not for a broken command line.
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT REFUSED)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TARGET} did not build:\n${output}")
  endif()
  message(STATUS "${TARGET} builds")
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "${TARGET} built, but the compiler should have refused it:\n${output}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/CountTexts.cmake)
set(mismatches "")
string(REPLACE "|" ";" entries "${REFUSED}")
count_texts("${output}" "${entries}" sum)
string(REGEX MATCHALL "error:" errors "${output}")
list(LENGTH errors errorCount)
if(NOT errorCount EQUAL sum)
  string(APPEND mismatches "\n  ${sum} compile errors expected, ${errorCount} found")
endif()
if(mismatches)
  message(FATAL_ERROR "the compiler did not refuse ${TARGET} as expected:${mismatches}\n${output}")
endif()
message(STATUS "the compiler refused ${TARGET} as expected")

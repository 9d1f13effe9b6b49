# cmake -DCOMPILER=<clang++> -DPROBE=<source> -DFLAGS=<compiler flags, "|"-separated>
#   -DEXPECTED=<count:warning text, "|"-separated> -P CheckAnalysisRefusals.cmake
# Compiles a probe whose functions break the locking rules on purpose (and keep them
# where they assert, take the lock or play the role), and fails unless clang's
# thread-safety analysis refuses exactly as often as each warning text is expected, and
# nothing else stops the probe from compiling. The texts are plain words, read as
# regular expressions.
string(REPLACE "|" ";" flags "${FLAGS}")
string(REPLACE "|" ";" expected "${EXPECTED}")
execute_process(
  COMMAND ${COMPILER} -std=c++20 -fsyntax-only -Wthread-safety ${flags} ${PROBE}
  RESULT_VARIABLE result
  ERROR_VARIABLE output
  OUTPUT_VARIABLE output)
set(mismatches "")
foreach(entry IN LISTS expected)
  string(FIND "${entry}" ":" colon)
  string(SUBSTRING "${entry}" 0 ${colon} want)
  math(EXPR start "${colon} + 1")
  string(SUBSTRING "${entry}" ${start} -1 text)
  string(REGEX MATCHALL "${text}" found "${output}")
  list(LENGTH found got)
  if(NOT got EQUAL want)
    string(APPEND mismatches "\n  ${want} × \"${text}\" expected, ${got} found")
  endif()
endforeach()
string(REGEX MATCHALL "error:" errors "${output}")
list(LENGTH errors errorCount)
if(NOT errorCount EQUAL 0)
  string(APPEND mismatches "\n  ${errorCount} compile errors")
endif()
if(mismatches)
  message(FATAL_ERROR "the thread-safety analysis did not refuse ${PROBE} as expected:${mismatches}\n${output}")
endif()
message(STATUS "the thread-safety analysis refused each fault of ${PROBE} as expected")

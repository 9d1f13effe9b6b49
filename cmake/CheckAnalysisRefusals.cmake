# cmake -DCOMPILER=<clang++> -DPROBE=<sources, "|"-separated> -DFLAGS=<compiler flags, "|"-separated>
#   -DEXPECTED=<count:warning text, "|"-separated>
#   [-DREFUSED=<source> -DREFUSED_ERRORS=<count:error text, "|"-separated>]
#   -P CheckAnalysisRefusals.cmake
# Compiles probes whose functions break the locking rules on purpose (and keep them
# where they assert, take the lock or play the role), and fails unless clang's
# thread-safety analysis refuses exactly as often as each warning text is expected over
# all of them, and nothing else stops a probe from compiling. REFUSED names a second probe that must not
# compile: it fails unless its compile errors are exactly those of REFUSED_ERRORS. The
# texts are plain words, read as regular expressions.
string(REPLACE "|" ";" flags "${FLAGS}")
set(mismatches "")

include(${CMAKE_CURRENT_LIST_DIR}/CountTexts.cmake)

function(compile sources output)
  set(all "")
  foreach(source IN LISTS sources)
    execute_process(
      COMMAND ${COMPILER} -std=c++20 -fsyntax-only -Wthread-safety ${flags} ${source}
      RESULT_VARIABLE result
      ERROR_VARIABLE text
      OUTPUT_VARIABLE text)
    string(APPEND all "${text}")
  endforeach()
  set(${output} "${all}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" probes "${PROBE}")
compile("${probes}" output)
string(REPLACE "|" ";" expected "${EXPECTED}")
count_texts("${output}" "${expected}" ignored)
string(REGEX MATCHALL "error:" errors "${output}")
list(LENGTH errors errorCount)
if(NOT errorCount EQUAL 0)
  string(APPEND mismatches "\n  ${errorCount} compile errors")
endif()
if(REFUSED)
  compile(${REFUSED} refusedOutput)
  string(REPLACE "|" ";" refusedExpected "${REFUSED_ERRORS}")
  count_texts("${refusedOutput}" "${refusedExpected}" wantErrors)
  string(REGEX MATCHALL "error:" refusedErrors "${refusedOutput}")
  list(LENGTH refusedErrors refusedCount)
  if(NOT refusedCount EQUAL wantErrors)
    string(APPEND mismatches "\n  ${REFUSED}: ${wantErrors} compile errors expected, ${refusedCount} found")
  endif()
  string(APPEND output "\n${refusedOutput}")
endif()
list(JOIN probes " " probeNames)
if(mismatches)
  message(FATAL_ERROR "the compiler did not refuse ${probeNames} ${REFUSED} as expected:${mismatches}\n${output}")
endif()
message(STATUS "the compiler refused each fault of ${probeNames} ${REFUSED} as expected")

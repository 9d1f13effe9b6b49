# cmake -DCOMPILER=<clang++> -DSOURCE_DIR=<root> -DBINARY_DIR=<build> -DQT_INCLUDES=<dirs, "|"-separated>
#   -P CheckLiveRoles.cmake
# Compiles app/live/tests/OffTheLoop.cpp, whose functions reach the live loop's own work
# (its counts' setters, the catch-up's run, the folder's presence, the retry's schedule, a
# watcher's writes) without playing the loop, or wait for a loop while playing one, and
# fails unless clang's thread-safety analysis refuses each (and accepts the rest).
set(probe ${SOURCE_DIR}/app/live/tests/OffTheLoop.cpp)
string(REPLACE "|" ";" qtIncludes "${QT_INCLUDES}")
set(includes -I${SOURCE_DIR} -I${BINARY_DIR}/generated)
foreach(dir IN LISTS qtIncludes)
  list(APPEND includes -isystem ${dir})
endforeach()
execute_process(
  COMMAND ${COMPILER} -std=c++20 -fsyntax-only -fPIC -DQT_CORE_LIB -Wthread-safety ${includes} ${probe}
  RESULT_VARIABLE result
  ERROR_VARIABLE output
  OUTPUT_VARIABLE output)
string(REGEX MATCHALL "requires holding role 'liveLoop'" refusals "${output}")
list(LENGTH refusals count)
string(REGEX MATCHALL "while role 'liveLoop' is held" waits "${output}")
list(LENGTH waits waitCount)
string(REGEX MATCHALL "error:" errors "${output}")
list(LENGTH errors errorCount)
if(NOT count EQUAL 10 OR NOT waitCount EQUAL 1 OR NOT errorCount EQUAL 0)
  message(FATAL_ERROR "expected 10 calls off the live loop and 1 wait on it refused by the "
    "thread-safety analysis, and no error, got ${count}, ${waitCount} and ${errorCount}:\n${output}")
endif()
message(STATUS "the thread-safety analysis refused all 10 calls off the live loop and 1 wait on it")

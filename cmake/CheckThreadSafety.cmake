# cmake -DCOMPILER=<clang++> -DSOURCE_DIR=<root> -P CheckThreadSafety.cmake
# Compiles platform/concurrency/tests/UnguardedAccess.cpp, whose every function touches a
# guarded field or calls what needs the lock without holding it, and fails unless clang's
# thread-safety analysis refuses each one.
set(probe ${SOURCE_DIR}/platform/concurrency/tests/UnguardedAccess.cpp)
execute_process(
  COMMAND ${COMPILER} -std=c++20 -fsyntax-only -Wthread-safety -I${SOURCE_DIR} ${probe}
  RESULT_VARIABLE result
  ERROR_VARIABLE output
  OUTPUT_VARIABLE output)
string(REGEX MATCHALL "requires holding mutex 'm_mutex'" refusals "${output}")
list(LENGTH refusals count)
if(NOT count EQUAL 4)
  message(FATAL_ERROR "expected 4 refusals by the thread-safety analysis, got ${count}:\n${output}")
endif()
message(STATUS "the thread-safety analysis refused all 4 unguarded accesses")

# cmake -DCOMPILER=<clang++> -DSOURCE_DIR=<root> -P CheckThreadSafety.cmake
# Compiles platform/concurrency/tests/UnguardedAccess.cpp, whose functions touch a guarded
# field or call what needs the lock or the main thread without holding it, and fails unless
# clang's thread-safety analysis refuses each one (and accepts the one that asserts the role).
set(probe ${SOURCE_DIR}/platform/concurrency/tests/UnguardedAccess.cpp)
execute_process(
  COMMAND ${COMPILER} -std=c++20 -fsyntax-only -Wthread-safety -I${SOURCE_DIR} ${probe}
  RESULT_VARIABLE result
  ERROR_VARIABLE output
  OUTPUT_VARIABLE output)
string(REGEX MATCHALL "requires holding mutex 'm_mutex'" refusals "${output}")
list(LENGTH refusals count)
string(REGEX MATCHALL "requires holding role 'mainThread'" roleRefusals "${output}")
list(LENGTH roleRefusals roleCount)
if(NOT count EQUAL 4 OR NOT roleCount EQUAL 2)
  message(FATAL_ERROR "expected 4 lock and 2 main-thread refusals by the thread-safety analysis, "
    "got ${count} and ${roleCount}:\n${output}")
endif()
message(STATUS "the thread-safety analysis refused all 4 unguarded accesses and 2 main-only calls")

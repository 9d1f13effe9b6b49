# cmake -DCOMPILER=<clang++> -DSOURCE_DIR=<root> -P CheckThreadSafety.cmake
# Compiles platform/concurrency/tests/UnguardedAccess.cpp, whose functions touch a guarded
# field or call what needs the lock or a thread's role without holding it, or call what
# blocks where main is known to run, and fails unless clang's thread-safety analysis refuses
# each one (and accepts those that assert or take the role, or are not known to run on main).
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
string(REGEX MATCHALL "requires holding role 'm_builderThread'" builderRefusals "${output}")
list(LENGTH builderRefusals builderCount)
string(REGEX MATCHALL "while role 'mainThread' is held" blockingRefusals "${output}")
list(LENGTH blockingRefusals blockingCount)
if(NOT count EQUAL 4 OR NOT roleCount EQUAL 2 OR NOT builderCount EQUAL 1 OR NOT blockingCount EQUAL 1)
  message(FATAL_ERROR "expected 4 lock, 2 main-thread, 1 builder-role and 1 blocking-on-main refusals "
    "by the thread-safety analysis, got ${count}, ${roleCount}, ${builderCount} and ${blockingCount}:\n${output}")
endif()
message(STATUS "the thread-safety analysis refused all 4 unguarded accesses, 2 main-only calls, "
  "1 access outside a thread's role and 1 blocking call on main")

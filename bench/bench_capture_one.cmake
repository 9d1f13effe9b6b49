# The recording script host stands in for the capture application; it is built with the tests.
if(TARGET platform_apple_events_testing)
  tessery_benchmark(bench_capture_one SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_capture_one.cpp
    LIBS Oarlight platform_apple_events_testing Qt6::Core)
endif()

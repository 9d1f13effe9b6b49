tessery_benchmark(bench_capture_one_scripts SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_capture_one_scripts.cpp
  LIBS Oarlight Qt6::Core)

tessery_benchmark(bench_monitoring
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_monitoring.cpp
  LIBS TesseryDocument Keelstone platform_sql Qt6::Core)

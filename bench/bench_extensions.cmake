tessery_benchmark(bench_extensions SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_extensions.cpp LIBS TessExtensions)

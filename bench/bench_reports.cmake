tessery_benchmark(bench_reports SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_reports.cpp LIBS TesseryData)

tessery_benchmark(bench_file_stream SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_file_stream.cpp LIBS Driftwatch)

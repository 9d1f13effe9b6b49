tessery_benchmark(bench_tokens SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_tokens.cpp LIBS Quillmark)

tessery_benchmark(bench_token_pool SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_token_pool.cpp LIBS QuillmarkUI Qt6::Test)

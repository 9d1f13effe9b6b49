tessery_benchmark(bench_arborlin_tree SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_arborlin_tree.cpp LIBS Arborlin)

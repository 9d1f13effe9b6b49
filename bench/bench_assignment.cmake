tessery_benchmark(bench_assignment SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_assignment.cpp
  LIBS KeelstoneIndexing KeelstoneTokens Keelstone Quillmark Qt6::Core)

tessery_benchmark(bench_indexing
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/bench_indexing.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/CaptureFolderGenerator.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CaptureFolderGenerator.h
  LIBS KeelstoneIndexing Keelstone platform_sql Qt6::Core)

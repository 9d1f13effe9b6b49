tessery_benchmark(bench_catch_up
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/bench_catch_up.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/CaptureFolderGenerator.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CaptureFolderGenerator.h
  LIBS TesseryDocument KeelstoneIndexing Keelstone platform_sql Qt6::Core)

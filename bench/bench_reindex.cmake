tessery_benchmark(bench_reindex
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/bench_reindex.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/CaptureFolderGenerator.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CaptureFolderGenerator.h
    ${CMAKE_CURRENT_SOURCE_DIR}/IndexedShoot.cpp ${CMAKE_CURRENT_SOURCE_DIR}/IndexedShoot.h
  LIBS TesseryDocument TesseryData KeelstoneIndexing Keelstone platform_sql Qt6::Core)

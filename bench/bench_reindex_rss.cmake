tessery_benchmark(bench_reindex_rss
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/bench_reindex_rss.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/CaptureFolderGenerator.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CaptureFolderGenerator.h
    ${CMAKE_CURRENT_SOURCE_DIR}/IndexedShoot.cpp ${CMAKE_CURRENT_SOURCE_DIR}/IndexedShoot.h
  LIBS TesseryViews TesseryDocument TesseryData KeelstoneIndexing Keelstone platform_sql platform_defaults
       Qt6::Widgets)

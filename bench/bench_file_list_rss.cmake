tessery_benchmark(bench_file_list_rss
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/bench_file_list_rss.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ShootRows.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ShootRows.h
  LIBS TesseryViews TesseryDocument TesseryData Keelstone platform_sql platform_defaults Qt6::Widgets)

tessery_benchmark(bench_sidebar
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_sidebar.cpp
  LIBS TesseryViews TesseryDocument TesseryData Keelstone platform_sql platform_defaults Qt6::Widgets)

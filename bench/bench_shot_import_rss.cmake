tessery_benchmark(bench_shot_import_rss
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_shot_import_rss.cpp
  LIBS TesseryShell Qt6::Widgets)

tessery_benchmark(bench_long_text_rss
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_long_text_rss.cpp
  LIBS TesseryShell platform_sql Qt6::Widgets)

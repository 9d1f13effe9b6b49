tessery_benchmark(bench_database
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_database.cpp
  LIBS Keelstone platform_sql)

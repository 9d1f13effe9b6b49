tessery_benchmark(bench_queries
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/bench_queries.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ShootRows.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ShootRows.h
  LIBS TesseryData Keelstone platform_sql Qt6::Core)

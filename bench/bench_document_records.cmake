tessery_benchmark(bench_document_records
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/bench_document_records.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ShootRows.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ShootRows.h
  LIBS Keelstone platform_sql)

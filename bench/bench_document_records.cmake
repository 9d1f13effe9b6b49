tessery_benchmark(bench_document_records
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_document_records.cpp
  LIBS Keelstone platform_sql)

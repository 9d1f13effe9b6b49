tessery_benchmark(bench_document
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_document.cpp
  LIBS TesseryDocument platform_documents platform_defaults Qt6::Core)

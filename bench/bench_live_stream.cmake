tessery_benchmark(bench_live_stream
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/bench_live_stream.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ShootRows.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ShootRows.h
    ${CMAKE_CURRENT_SOURCE_DIR}/CaptureFolderGenerator.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CaptureFolderGenerator.h
  LIBS TesseryDocument TesseryData Keelstone platform_sql Qt6::Core)

tessery_benchmark(bench_monitoring
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/bench_monitoring.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/CaptureFolderGenerator.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CaptureFolderGenerator.h
    ${CMAKE_CURRENT_SOURCE_DIR}/ShootRows.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ShootRows.h
  LIBS TesseryDocument Keelstone platform_sql Qt6::Core)

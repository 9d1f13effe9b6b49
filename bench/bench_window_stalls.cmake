tessery_benchmark(bench_window_stalls
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/bench_window_stalls.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/CaptureFolderGenerator.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CaptureFolderGenerator.h
    ${CMAKE_CURRENT_SOURCE_DIR}/ShootRows.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ShootRows.h
  LIBS TesseryShell Qt6::Widgets)
# The first-window case starts the real executable of this tree.
add_dependencies(bench_window_stalls tessery)
target_compile_definitions(bench_window_stalls PRIVATE TESSERY_EXECUTABLE="$<TARGET_FILE:tessery>")
target_link_libraries(bench_window_stalls PRIVATE xcb)

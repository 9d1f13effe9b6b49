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
# Preloaded into the started executable to time its main thread's turns.
add_library(bench_main_loop_spy SHARED ${CMAKE_CURRENT_SOURCE_DIR}/spy/MainLoopSpy.cpp)
target_link_libraries(bench_main_loop_spy PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(bench_window_stalls bench_main_loop_spy)
target_compile_definitions(bench_window_stalls PRIVATE TESSERY_LOOP_SPY="$<TARGET_FILE:bench_main_loop_spy>")

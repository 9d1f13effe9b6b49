tessery_benchmark(bench_session_tokens SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_session_tokens.cpp
  LIBS KeelstoneIndexing KeelstoneTokens Keelstone Quillmark)

# Live capture-folder monitoring, the shot-folder cache and the worker's folder actions.
target_sources(TesseryDocument PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CaptureFolderComparison.cpp ${CMAKE_CURRENT_LIST_DIR}/CaptureFolderComparison.h
  ${CMAKE_CURRENT_LIST_DIR}/CatchUpRun.cpp ${CMAKE_CURRENT_LIST_DIR}/CatchUpRun.h
  ${CMAKE_CURRENT_LIST_DIR}/FileManagerReveal.cpp ${CMAKE_CURRENT_LIST_DIR}/FileManagerReveal.h
  ${CMAKE_CURRENT_LIST_DIR}/LiveReadAhead.cpp ${CMAKE_CURRENT_LIST_DIR}/LiveReadAhead.h
  ${CMAKE_CURRENT_LIST_DIR}/SessionWorkerFolderActions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SessionWorkerMonitoring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StorageCoordinator.cpp ${CMAKE_CURRENT_LIST_DIR}/StorageCoordinator.h)
target_link_libraries(TesseryDocument PUBLIC Driftwatch PRIVATE platform_uti KeelstoneTokens Qt6::DBus)

tessery_tests(TesseryDocument_monitoring_tests LABEL document
  SOURCES
    tests/MonitoringFixtures.cpp tests/MonitoringFixtures.h
    tests/StorageCoordinatorTests.cpp
    tests/CatchUpOnOpenTests.cpp
    tests/ShotLocationCacheTests.cpp
    tests/FolderActionTests.cpp
    tests/FileActionTests.cpp
    tests/reliability/FullDocumentTests.cpp
  LIBS TesseryDocument platform_apple_events_testing Qt6::DBus)

# Helpers shared by every library folder.
#
# tessery_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
#   A static library; headers are included from the project root
#   (#include "platform/log/Logger.h").
# tessery_tests(<target> LABEL <label> SOURCES ... [LIBS ...] [GUI] [EXTRA_LABELS ...])
#   A GoogleTest executable with one CTest test per case, labelled <label> and the
#   EXTRA_LABELS. Each case runs in its own process with private XDG folders; GUI
#   tests get a QApplication on the offscreen platform.

function(tessery_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

function(tessery_tests target)
  if(NOT TESSERY_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI" "LABEL" "SOURCES;LIBS;EXTRA_LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${target} PRIVATE tessery_gui_test_main)
  else()
    target_link_libraries(${target} PRIVATE tessery_test_main)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(ARG_LABEL IN_LIST TESSERY_ENGINE_LABELS)
    add_dependencies(engine_tests ${target})
  endif()
  if(ARG_EXTRA_LABELS)
    # Discovered tests take properties of one value only: cases with several labels are
    # listed from their sources instead (TEST_P as one test per suite).
    gtest_add_tests(TARGET ${target} SOURCES ${ARG_SOURCES} TEST_LIST cases)
    set_tests_properties(${cases} PROPERTIES LABELS "${ARG_LABEL};${ARG_EXTRA_LABELS}"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  else()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  endif()
endfunction()

# tessery_benchmark(<target> SOURCES ... [LIBS ...]): a Google Benchmark executable run by `make bench`.
function(tessery_benchmark target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY TESSERY_BENCHMARKS ${target})
endfunction()

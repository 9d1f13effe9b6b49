# Helpers shared by every library folder.
#
# tessery_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
#   A static library; headers are included from the project root
#   (#include "platform/log/Logger.h"). tessery_public_headers (below) names the ones
#   other folders may include.
# tessery_tests(<target> LABEL <label> SOURCES ... [LIBS ...] [GUI] [EXTRA_LABELS ...])
#   A GoogleTest executable with one CTest test per case, labelled <label> and the
#   EXTRA_LABELS. Cases of a suite whose name ends in "Reliability" (hostile files,
#   failing disks, start-up that must not fail) carry the label "reliability" as well.
#   Each case runs in its own process with private XDG folders; GUI tests get
#   a QApplication on the offscreen platform.

function(tessery_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# tessery_public_headers(<target> [<header>...])
#   The headers of <target> that other folders may include, relative to this folder; the rest
#   are the library's own and its tests'. `house.layers` (scripts/check-layers) holds includes
#   to it. A library without the call offers every header.
function(tessery_public_headers target)
  set_property(TARGET ${target} PROPERTY TESSERY_PUBLIC_HEADERS ${ARGN})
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
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  # Discovery passes properties on as one flat list, so further labels are set by a
  # script that CTest reads once the discovered cases are known.
  set(labels ${ARG_LABEL} ${ARG_EXTRA_LABELS})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake")
  file(WRITE "${script}"
    "foreach(name IN LISTS ${target}_TESTS)\n"
    "  set(labels \"${labels}\")\n"
    "  if(name MATCHES \"Reliability\\\\.\")\n"
    "    list(APPEND labels reliability)\n"
    "  endif()\n"
    "  set_tests_properties(\"\${name}\" PROPERTIES LABELS \"\${labels}\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# tessery_benchmark(<target> SOURCES ... [LIBS ...]): a Google Benchmark executable run by `make bench`.
function(tessery_benchmark target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY TESSERY_BENCHMARKS ${target})
endfunction()

# Native build of the logic against the in-memory machine, with the unit
# tests, under AddressSanitizer and UndefinedBehaviorSanitizer.
option(QUORVEL_SANITIZE "Build the host tests with ASan and UBSan" ON)
if(QUORVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

add_library(quorvel_core STATIC ${QUORVEL_CORE_SOURCES})
target_include_directories(quorvel_core PUBLIC ${CMAKE_SOURCE_DIR})

find_package(GTest REQUIRED)

file(GLOB QUORVEL_FAKE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tests/fake/*.cpp)
add_library(quorvel_fake STATIC ${QUORVEL_FAKE_SOURCES})
target_include_directories(quorvel_fake PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quorvel_fake PUBLIC quorvel_core)

file(GLOB QUORVEL_TEST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
add_executable(quorvel_tests ${QUORVEL_TEST_SOURCES})
target_link_libraries(quorvel_tests PRIVATE quorvel_core quorvel_fake
                      GTest::gtest GTest::gtest_main)

include(GoogleTest)
gtest_discover_tests(quorvel_tests DISCOVERY_TIMEOUT 60)

# The benchmark of a whole run over a generated café (not a test).
add_executable(quorvel_bench ${CMAKE_SOURCE_DIR}/bench/run_bench.cpp)
target_link_libraries(quorvel_bench PRIVATE quorvel_core quorvel_fake)

# The C++ side of the differential suite (tests/e2e/test_differential.py):
# reads the scenarios of tests/scenarios/, runs them in memory and renders
# the reports of both machines.
add_library(quorvel_scenario_reader STATIC
  ${CMAKE_SOURCE_DIR}/tests/diff/scenario.cpp
  ${CMAKE_SOURCE_DIR}/tests/diff/scenario_layout.cpp
  ${CMAKE_SOURCE_DIR}/tests/diff/run_dump.cpp
  ${CMAKE_SOURCE_DIR}/tests/diff/machine_dump.cpp
  ${CMAKE_SOURCE_DIR}/tests/diff/wine_layout.cpp
  ${CMAKE_SOURCE_DIR}/tests/diff/scenario_report.cpp)
target_link_libraries(quorvel_scenario_reader PUBLIC quorvel_core quorvel_fake)
target_link_libraries(quorvel_tests PRIVATE quorvel_scenario_reader)

add_executable(quorvel_scenario ${CMAKE_SOURCE_DIR}/tests/diff/scenario_runner.cpp)
target_link_libraries(quorvel_scenario PRIVATE quorvel_core quorvel_scenario_reader)

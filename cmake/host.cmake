# Native build of the logic against the in-memory machine, with the unit
# tests, under AddressSanitizer and UndefinedBehaviorSanitizer.
option(QUORVEL_SANITIZE "Build the host tests with ASan and UBSan" ON)
if(QUORVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

include(${CMAKE_SOURCE_DIR}/cmake/native.cmake)

find_package(GTest REQUIRED)

set(QUORVEL_TEST_SOURCES
  tests/check_test.cpp
  tests/contract_test.cpp
  tests/cut_short_test.cpp
  tests/delete_matching_test.cpp
  tests/directory_listing_test.cpp
  tests/drive_roots_test.cpp
  tests/encoding_test.cpp
  tests/fake_machine_test.cpp
  tests/held_folder_test.cpp
  tests/key_values_test.cpp
  tests/fixed_path_test.cpp
  tests/format_test.cpp
  tests/game_id_test.cpp
  tests/launch_steam_test.cpp
  tests/library_file_test.cpp
  tests/line_format_test.cpp
  tests/log_checks_test.cpp
  tests/mapping_test.cpp
  tests/path_buffer_test.cpp
  tests/reset_test.cpp
  tests/run_areas_test.cpp
  tests/run_dump_test.cpp
  tests/run_log_test.cpp
  tests/run_test.cpp
  tests/scan_test.cpp
  tests/scenario_report_test.cpp
  tests/scenario_test.cpp
  tests/settings_test.cpp
  tests/sharing_test.cpp
  tests/steam_layout_test.cpp
  tests/steam_root_test.cpp
  tests/test_text_test.cpp
  tests/text_compare_test.cpp
  tests/text_file_test.cpp
  tests/wine_layout_test.cpp
  tests/written_files_test.cpp
)
list(TRANSFORM QUORVEL_TEST_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
add_executable(quorvel_tests ${QUORVEL_TEST_SOURCES})
target_link_libraries(quorvel_tests PRIVATE quorvel_test_support
                      GTest::gtest GTest::gtest_main)

# The fuzzers' checks that have tests of their own; libFuzzer itself is
# not needed for them.
add_library(quorvel_fuzz_checks STATIC
  ${CMAKE_SOURCE_DIR}/fuzz/log_checks.cpp
  ${CMAKE_SOURCE_DIR}/fuzz/run_areas.cpp
  ${CMAKE_SOURCE_DIR}/fuzz/written_files.cpp)
target_link_libraries(quorvel_fuzz_checks PUBLIC quorvel_test_support)
target_link_libraries(quorvel_tests PRIVATE quorvel_fuzz_checks)

# The line format the contract's cases and the scenarios are written in.
add_library(quorvel_lines STATIC ${CMAKE_SOURCE_DIR}/tests/lines/line_format.cpp)
target_link_libraries(quorvel_lines PUBLIC quorvel_test_support)
target_link_libraries(quorvel_tests PRIVATE quorvel_lines)

# The contract with Windows: the cases, one reader and one runner, here on
# the in-memory machine; tests/e2e/e2e.cmake runs them on the Win32 layer.
add_library(quorvel_contract STATIC
  ${CMAKE_SOURCE_DIR}/tests/contract/contract_cases.cpp
  ${CMAKE_SOURCE_DIR}/tests/contract/contract_runner.cpp
  ${CMAKE_SOURCE_DIR}/tests/contract/contract_fake.cpp)
target_link_libraries(quorvel_contract PUBLIC quorvel_test_support quorvel_lines)
target_link_libraries(quorvel_tests PRIVATE quorvel_contract)
target_compile_definitions(quorvel_tests PRIVATE
  QUORVEL_CONTRACT_CASES="${CMAKE_SOURCE_DIR}/tests/contract/cases.txt")

include(GoogleTest)
gtest_discover_tests(quorvel_tests DISCOVERY_TIMEOUT 60)

# The benchmark of a whole run over a generated café (not a test).
add_executable(quorvel_bench ${CMAKE_SOURCE_DIR}/bench/run_bench.cpp)
target_link_libraries(quorvel_bench PRIVATE quorvel_test_support)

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
target_link_libraries(quorvel_scenario_reader PUBLIC quorvel_test_support quorvel_lines)
target_link_libraries(quorvel_tests PRIVATE quorvel_scenario_reader)

add_executable(quorvel_scenario ${CMAKE_SOURCE_DIR}/tests/diff/scenario_runner.cpp)
target_link_libraries(quorvel_scenario PRIVATE quorvel_scenario_reader)

# The documents: their links lead somewhere, and they quote every log
# message as the run writes it.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME docs_check
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/docs_check.py
            ${CMAKE_SOURCE_DIR})
else()
  message(WARNING "python3 not found: the docs_check test is not registered")
  add_test(NAME docs_check_needs_python3 COMMAND ${CMAKE_COMMAND} -E false)
  set_tests_properties(docs_check_needs_python3 PROPERTIES DISABLED TRUE)
endif()

# Each scenario's in-memory report must be the one beside it in
# tests/scenarios/NAME.expected, which the differential suite holds the
# run under Wine to as well; `quorvel_scenario --update FILE.scn...`
# writes it. A test per scenario, found anew at every build.
file(GLOB QUORVEL_SCENARIOS CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/tests/scenarios/*.scn)
foreach(scenario ${QUORVEL_SCENARIOS})
  get_filename_component(name ${scenario} NAME_WLE)
  add_test(NAME ScenarioExpected.${name}
           COMMAND quorvel_scenario --check ${scenario})
endforeach()

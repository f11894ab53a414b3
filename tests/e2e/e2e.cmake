# End-to-end tests: Quorvel.exe under Wine, against cafés laid out on disk,
# with a stand-in for the Steam client built as steam.exe.
set(QUORVEL_E2E_DIR ${CMAKE_SOURCE_DIR}/tests/e2e)

add_executable(fake_steam_client WIN32 ${QUORVEL_E2E_DIR}/fake_client.cpp)
target_compile_definitions(fake_steam_client PRIVATE UNICODE _UNICODE)
target_compile_options(fake_steam_client PRIVATE -municode)
target_link_options(fake_steam_client PRIVATE -municode -mwindows -static)
set_target_properties(fake_steam_client PROPERTIES
  OUTPUT_NAME steam
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fake_client)

find_package(Python3 COMPONENTS Interpreter)
find_program(QUORVEL_WINE wine)
if(NOT Python3_Interpreter_FOUND OR NOT QUORVEL_WINE)
  message(WARNING "python3 or wine not found: the end-to-end tests are not registered")
  return()
endif()

# All suites share one Wine prefix and its server, so they run one at a time.
foreach(suite run library launch bad_input safety)
  add_test(NAME e2e_${suite}
    COMMAND Python3::Interpreter ${QUORVEL_E2E_DIR}/test_${suite}.py
            --quorvel $<TARGET_FILE:Quorvel>
            --client $<TARGET_FILE:fake_steam_client>
            --prefix ${CMAKE_BINARY_DIR}/wineprefix
            --work ${CMAKE_BINARY_DIR}/e2e-cases/${suite})
  set_tests_properties(e2e_${suite} PROPERTIES
    TIMEOUT 300
    RUN_SERIAL TRUE
    RESOURCE_LOCK quorvel_wineprefix)
endforeach()

# The same scenarios on the in-memory machine (the host preset's runner)
# and under Wine; scripts/test builds the host preset first.
set(QUORVEL_SCENARIO_RUNNER ${CMAKE_SOURCE_DIR}/build/host/quorvel_scenario
    CACHE FILEPATH "quorvel_scenario of the host preset, for the differential suite")
add_test(NAME e2e_differential
  COMMAND Python3::Interpreter ${QUORVEL_E2E_DIR}/test_differential.py
          --quorvel $<TARGET_FILE:Quorvel>
          --client $<TARGET_FILE:fake_steam_client>
          --prefix ${CMAKE_BINARY_DIR}/wineprefix
          --work ${CMAKE_BINARY_DIR}/e2e-cases/differential
          --runner ${QUORVEL_SCENARIO_RUNNER}
          --scenarios ${CMAKE_SOURCE_DIR}/tests/scenarios)
set_tests_properties(e2e_differential PROPERTIES
  TIMEOUT 600
  RUN_SERIAL TRUE
  RESOURCE_LOCK quorvel_wineprefix)

# End-to-end tests: Quorvel.exe under Wine, against cafés laid out on disk,
# with a stand-in for the Steam client built as steam.exe.
set(QUORVEL_E2E_DIR ${CMAKE_SOURCE_DIR}/tests/e2e)

add_executable(fake_steam_client WIN32 ${QUORVEL_E2E_DIR}/fake_client.cpp)
target_link_options(fake_steam_client PRIVATE -mwindows)
target_link_libraries(fake_steam_client PRIVATE quorvel_win32_flags)
set_target_properties(fake_steam_client PROPERTIES
  OUTPUT_NAME steam
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fake_client)

# A stand-in for the system's reg.exe, put in the prefix for one test.
add_executable(fake_reg ${QUORVEL_E2E_DIR}/fake_reg.cpp)
target_link_libraries(fake_reg PRIVATE quorvel_win32_flags)
set_target_properties(fake_reg PROPERTIES
  OUTPUT_NAME reg
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fake_reg)

# The tests' calls by path (tests/by_path.h) over the Win32 layer, with
# the ones the executable must not have.
add_library(quorvel_by_path STATIC
  ${CMAKE_SOURCE_DIR}/tests/by_path.cpp
  ${CMAKE_SOURCE_DIR}/tests/by_path_win32.cpp)
target_link_libraries(quorvel_by_path PUBLIC quorvel_whole_tree
                      quorvel_win32_flags quorvel_logic)

# Wine sets no reparse point: with_links.exe runs a program with
# link_stand_in.dll in place of its DeviceIoControl, which makes real Unix
# symlinks; make_link.exe makes one link as a run does,
# folder_swapper.exe swaps a folder for a link while a run goes on,
# terminate_after.exe cuts a run with links short, and drive_type.exe
# tells what kind of drive Wine made of a letter.
set(QUORVEL_LINK_TOOLS_DIR ${CMAKE_BINARY_DIR}/link_tools)
add_library(link_stand_in SHARED ${QUORVEL_E2E_DIR}/link_stand_in.cpp)
set_target_properties(link_stand_in PROPERTIES PREFIX "")
foreach(tool with_links make_link folder_swapper terminate_after drive_type)
  add_executable(${tool} ${QUORVEL_E2E_DIR}/${tool}.cpp)
endforeach()
target_link_libraries(make_link PRIVATE quorvel_by_path)
foreach(tool link_stand_in with_links make_link folder_swapper
             terminate_after drive_type)
  target_link_libraries(${tool} PRIVATE quorvel_win32_flags)
  set_target_properties(${tool} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${QUORVEL_LINK_TOOLS_DIR})
endforeach()

# The Win32 layer on its own, checked from inside under Wine.
add_executable(quorvel_win32_test ${QUORVEL_E2E_DIR}/win32_test.cpp)
target_link_libraries(quorvel_win32_test PRIVATE quorvel_by_path)

# The contract with Windows (tests/contract/cases.txt) on the Win32 layer.
add_executable(quorvel_contract ${CMAKE_SOURCE_DIR}/tests/contract/wine_main.cpp
  ${CMAKE_SOURCE_DIR}/tests/contract/contract_cases.cpp
  ${CMAKE_SOURCE_DIR}/tests/contract/contract_runner.cpp
  ${CMAKE_SOURCE_DIR}/tests/contract/contract_win32.cpp
  ${CMAKE_SOURCE_DIR}/tests/lines/line_format.cpp
  ${CMAKE_SOURCE_DIR}/tests/fake/test_text.cpp)
target_link_libraries(quorvel_contract PRIVATE quorvel_by_path)
set_target_properties(quorvel_contract PROPERTIES OUTPUT_NAME contract)

find_package(Python3 COMPONENTS Interpreter)
find_program(QUORVEL_WINE wine)
if(NOT Python3_Interpreter_FOUND OR NOT QUORVEL_WINE)
  message(WARNING "python3 or wine not found: the end-to-end tests are not registered")
  # ctest lists it as not run, so that no test summary can miss the gap.
  add_test(NAME e2e_needs_python3_and_wine COMMAND ${CMAKE_COMMAND} -E false)
  set_tests_properties(e2e_needs_python3_and_wine PROPERTIES DISABLED TRUE)
  return()
endif()

# All suites share one Wine prefix and its server, so they run one at a time.
foreach(suite run library launch bad_input win32 safety deploy link_stand_in
              concurrency hardening check)
  add_test(NAME e2e_${suite}
    COMMAND Python3::Interpreter ${QUORVEL_E2E_DIR}/test_${suite}.py
            --quorvel $<TARGET_FILE:Quorvel>
            --check $<TARGET_FILE:QuorvelCheck>
            --client $<TARGET_FILE:fake_steam_client>
            --reg $<TARGET_FILE:fake_reg>
            --win32-test $<TARGET_FILE:quorvel_win32_test>
            --link-tools ${QUORVEL_LINK_TOOLS_DIR}
            --prefix ${CMAKE_BINARY_DIR}/wineprefix
            --work ${CMAKE_BINARY_DIR}/e2e-cases/${suite})
  set_tests_properties(e2e_${suite} PROPERTIES
    TIMEOUT 300
    RUN_SERIAL TRUE
    RESOURCE_LOCK quorvel_wineprefix)
endforeach()
# About 100 s: four pairs of runs over 20,000 files, then 90 swapped runs.
set_tests_properties(e2e_concurrency PROPERTIES TIMEOUT 240)
# About 40 s, most of it 40 runs cut short at random points; it mounts a
# small tmpfs as a drive that fills, which takes root.
set_tests_properties(e2e_hardening PROPERTIES TIMEOUT 180)

add_test(NAME e2e_contract
  COMMAND Python3::Interpreter ${QUORVEL_E2E_DIR}/test_contract.py
          --quorvel $<TARGET_FILE:Quorvel>
          --contract $<TARGET_FILE:quorvel_contract>
          --cases ${CMAKE_SOURCE_DIR}/tests/contract/cases.txt
          --link-tools ${QUORVEL_LINK_TOOLS_DIR}
          --prefix ${CMAKE_BINARY_DIR}/wineprefix
          --work ${CMAKE_BINARY_DIR}/e2e-cases/contract)
set_tests_properties(e2e_contract PROPERTIES
  TIMEOUT 120
  RUN_SERIAL TRUE
  RESOURCE_LOCK quorvel_wineprefix)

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

# Quorvel.exe and the machine check QuorvelCheck.exe beside it: 32-bit
# GUI-subsystem programs for Vista and later that import only system DLLs
# (the C runtime is the system's msvcrt.dll, the C++ runtime is linked
# in), with ASLR and DEP on, no debug data, and the same icon, a version
# record and a manifest embedded.
enable_language(RC)

# The version record and the manifests carry the project version; each
# program's manifest its own name, found first in its own folder.
set(QUORVEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/resources/quorvel_version.h.in
               ${QUORVEL_GENERATED_DIR}/quorvel_version.h @ONLY)
set(QUORVEL_ASSEMBLY_NAME Quorvel)
set(QUORVEL_ASSEMBLY_DESCRIPTION "Quorvel Steam library launcher")
configure_file(${CMAKE_SOURCE_DIR}/resources/quorvel.manifest.in
               ${QUORVEL_GENERATED_DIR}/quorvel/quorvel.manifest @ONLY)
set(QUORVEL_ASSEMBLY_NAME Quorvel.Check)
set(QUORVEL_ASSEMBLY_DESCRIPTION "Quorvel machine check")
configure_file(${CMAKE_SOURCE_DIR}/resources/quorvel.manifest.in
               ${QUORVEL_GENERATED_DIR}/check/quorvel.manifest @ONLY)
# windres reports no dependencies of its own.
set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/quorvel.rc
  PROPERTIES OBJECT_DEPENDS
  "${QUORVEL_GENERATED_DIR}/quorvel_version.h;${QUORVEL_GENERATED_DIR}/quorvel/quorvel.manifest;${QUORVEL_GENERATED_DIR}/check/quorvel.manifest;${CMAKE_SOURCE_DIR}/resources/quorvel.ico")

add_executable(Quorvel WIN32
  ${CMAKE_SOURCE_DIR}/app/main.cpp
  ${CMAKE_SOURCE_DIR}/platform/win32.cpp
  ${QUORVEL_CORE_SOURCES}
  ${CMAKE_SOURCE_DIR}/resources/quorvel.rc)

add_executable(QuorvelCheck WIN32
  ${CMAKE_SOURCE_DIR}/check/main.cpp
  ${CMAKE_SOURCE_DIR}/platform/win32.cpp
  ${CMAKE_SOURCE_DIR}/platform/win32_inspection.cpp
  ${QUORVEL_CHECK_SOURCES}
  ${QUORVEL_CORE_SOURCES}
  ${CMAKE_SOURCE_DIR}/resources/quorvel.rc)
target_compile_definitions(QuorvelCheck PRIVATE
  $<$<COMPILE_LANGUAGE:RC>:QUORVEL_CHECK>
  $<$<COMPILE_LANGUAGE:CXX>:QUORVEL_VERSION_TEXT="${PROJECT_VERSION}">)

foreach(program Quorvel QuorvelCheck)
  string(TOLOWER ${program} folder)
  string(REPLACE quorvelcheck check folder ${folder})
  target_include_directories(${program} PRIVATE
    ${CMAKE_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/resources
    ${QUORVEL_GENERATED_DIR}/${folder}
    ${QUORVEL_GENERATED_DIR})

  target_compile_definitions(${program} PRIVATE
    _WIN32_WINNT=0x0600
    WINVER=0x0600
    UNICODE
    _UNICODE
    __USE_MINGW_ANSI_STDIO=0)

  target_compile_options(${program} PRIVATE
    $<$<COMPILE_LANGUAGE:C,CXX>:-municode>)

  # --dynamicbase alone leaves an i686 image without relocations, which the
  # loader cannot move; --enable-reloc-section keeps them. -s drops the
  # symbol table and the debug sections the static libraries bring along.
  target_link_options(${program} PRIVATE
    -municode
    -mwindows
    -static
    -s
    LINKER:--dynamicbase,--nxcompat,--enable-reloc-section
    LINKER:--major-subsystem-version,6,--minor-subsystem-version,0
    LINKER:--major-os-version,6,--minor-os-version,0)

  target_link_libraries(${program} PRIVATE shell32 advapi32)

  set_target_properties(${program} PROPERTIES
    OUTPUT_NAME ${program}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endforeach()

# The floor program of the benchmark (bench/wine_bench.py), built like
# Quorvel.exe so that only the calls it makes differ; not installed.
add_executable(quorvel_floor WIN32 ${CMAKE_SOURCE_DIR}/bench/floor.cpp)
target_compile_definitions(quorvel_floor PRIVATE
  _WIN32_WINNT=0x0600 WINVER=0x0600 UNICODE _UNICODE __USE_MINGW_ANSI_STDIO=0)
target_compile_options(quorvel_floor PRIVATE -municode)
target_link_options(quorvel_floor PRIVATE -municode -mwindows -static
  LINKER:--dynamicbase,--nxcompat,--enable-reloc-section)
target_link_libraries(quorvel_floor PRIVATE shell32)
set_target_properties(quorvel_floor PROPERTIES
  OUTPUT_NAME floor
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  foreach(program quorvel check)
    if(program STREQUAL quorvel)
      set(image $<TARGET_FILE:Quorvel>)
      set(suffix "")
    else()
      set(image $<TARGET_FILE:QuorvelCheck>)
      set(suffix _check)
    endif()
    add_test(NAME executable_format${suffix}
      COMMAND Python3::Interpreter
              ${CMAKE_SOURCE_DIR}/tests/e2e/check_executable.py
              --program ${program} --version ${PROJECT_VERSION} ${image})
    # Damages copies of the image to show that each check can fail.
    add_test(NAME executable_format${suffix}_catches_faults
      COMMAND Python3::Interpreter
              ${CMAKE_SOURCE_DIR}/tests/e2e/check_executable.py --self-test
              --program ${program} --version ${PROJECT_VERSION} ${image})
  endforeach()
else()
  message(WARNING "python3 not found: the executable_format test is not registered")
  add_test(NAME executable_format_needs_python3 COMMAND ${CMAKE_COMMAND} -E false)
  set_tests_properties(executable_format_needs_python3 PROPERTIES DISABLED TRUE)
endif()

include(${CMAKE_SOURCE_DIR}/tests/e2e/e2e.cmake)

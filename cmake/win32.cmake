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

# What every program of this build is compiled and linked with: Vista's
# API, wide text, the system C runtime's own printf, a wide entry point,
# and the C++ runtime linked in.
add_library(quorvel_win32_flags INTERFACE)
target_compile_definitions(quorvel_win32_flags INTERFACE
  _WIN32_WINNT=0x0600
  WINVER=0x0600
  UNICODE
  _UNICODE
  __USE_MINGW_ANSI_STDIO=0)
target_compile_options(quorvel_win32_flags INTERFACE
  $<$<COMPILE_LANGUAGE:C,CXX>:-municode>)
target_link_options(quorvel_win32_flags INTERFACE -municode -static)

# The Win32 side of the seam, against the seam folder's include root; the
# logic's libraries on top of it, each compiled once for every program.
add_library(quorvel_win32 STATIC
  ${CMAKE_SOURCE_DIR}/platform/win32_files.cpp
  ${CMAKE_SOURCE_DIR}/platform/win32_support.cpp
  ${CMAKE_SOURCE_DIR}/platform/win32_system.cpp)
target_include_directories(quorvel_win32 PRIVATE
                           ${QUORVEL_LAYERS_DIR}/${QUORVEL_SEAM_LAYER})
target_link_libraries(quorvel_win32 PRIVATE quorvel_win32_flags quorvel_base
                      PUBLIC shell32 advapi32)
quorvel_add_layer_test(layer_includes_win32 quorvel_win32 ${QUORVEL_SEAM_LAYER})
quorvel_build_layers(MACHINE quorvel_win32 USING quorvel_win32_flags)

# The machine check names the version it belongs to.
target_compile_definitions(quorvel_check PRIVATE
  QUORVEL_VERSION_TEXT="${PROJECT_VERSION}")

# What only the machine check reads over Win32, linked into
# QuorvelCheck.exe alone.
add_library(quorvel_win32_machine_reads STATIC
  ${CMAKE_SOURCE_DIR}/platform/win32_machine_reads.cpp)
target_include_directories(quorvel_win32_machine_reads PRIVATE
                           ${QUORVEL_LAYERS_DIR}/${QUORVEL_SEAM_LAYER})
target_link_libraries(quorvel_win32_machine_reads PRIVATE quorvel_win32_flags
                      quorvel_base PUBLIC quorvel_win32 advapi32)
quorvel_add_layer_test(layer_includes_win32_machine_reads quorvel_win32_machine_reads
                       ${QUORVEL_SEAM_LAYER})

add_executable(Quorvel WIN32
  ${CMAKE_SOURCE_DIR}/app/main.cpp
  ${CMAKE_SOURCE_DIR}/resources/quorvel.rc)
target_link_libraries(Quorvel PRIVATE quorvel_app quorvel_win32_flags)

add_executable(QuorvelCheck WIN32
  ${CMAKE_SOURCE_DIR}/check/main.cpp
  ${CMAKE_SOURCE_DIR}/resources/quorvel.rc)
target_compile_definitions(QuorvelCheck PRIVATE
  $<$<COMPILE_LANGUAGE:RC>:QUORVEL_CHECK>)
target_link_libraries(QuorvelCheck PRIVATE quorvel_check
                      quorvel_win32_machine_reads quorvel_win32_flags)

foreach(program Quorvel QuorvelCheck)
  if(program STREQUAL Quorvel)
    set(entry_folder app)
    set(manifest_folder quorvel)
  else()
    set(entry_folder check)
    set(manifest_folder check)
  endif()
  # The entry is of its program's folder; the resources find their files,
  # the program's own manifest first.
  target_include_directories(${program} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${QUORVEL_LAYERS_DIR}/${entry_folder}>
    $<$<COMPILE_LANGUAGE:RC>:${CMAKE_SOURCE_DIR}/resources>
    $<$<COMPILE_LANGUAGE:RC>:${QUORVEL_GENERATED_DIR}/${manifest_folder}>
    $<$<COMPILE_LANGUAGE:RC>:${QUORVEL_GENERATED_DIR}>)

  # --dynamicbase alone leaves an i686 image without relocations, which the
  # loader cannot move; --enable-reloc-section keeps them. -s drops the
  # symbol table and the debug sections the static libraries bring along.
  target_link_options(${program} PRIVATE
    -mwindows
    -s
    LINKER:--dynamicbase,--nxcompat,--enable-reloc-section
    LINKER:--major-subsystem-version,6,--minor-subsystem-version,0
    LINKER:--major-os-version,6,--minor-os-version,0)

  set_target_properties(${program} PROPERTIES
    OUTPUT_NAME ${program}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endforeach()

# The floor program of the benchmark (bench/wine_bench.py), built like
# Quorvel.exe so that only the calls it makes differ; not installed.
add_executable(quorvel_floor WIN32 ${CMAKE_SOURCE_DIR}/bench/floor.cpp)
target_link_options(quorvel_floor PRIVATE -mwindows
  LINKER:--dynamicbase,--nxcompat,--enable-reloc-section)
target_link_libraries(quorvel_floor PRIVATE quorvel_win32_flags shell32)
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

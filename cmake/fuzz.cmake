# libFuzzer targets over the helpers, over whole runs on the in-memory
# machine and over the machine check's key-value reader, with
# AddressSanitizer and UndefinedBehaviorSanitizer. Needs
# clang; the unit tests are not built in this configuration.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUORVEL_FUZZ needs clang++ (libFuzzer); "
                      "configure with the preset fuzz")
endif()

add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)

# Coverage guides the fuzzer through the logic and the fuzzers' own
# builders; the fake machine is sanitized but not traced, since the
# fuzzers walk it after every run and tracing would halve their speed.
# The standard library's templates are left untraced too: their one
# linked copy serves the fake as much as the logic.
set(QUORVEL_COVERAGE_IGNORE ${CMAKE_BINARY_DIR}/coverage_ignore.txt)
file(WRITE ${QUORVEL_COVERAGE_IGNORE}
     "fun:_ZSt*\nfun:_ZNSt*\nfun:_ZNKSt*\nfun:_ZN9__gnu_cxx*\nfun:_ZNK9__gnu_cxx*\n")
set(QUORVEL_TRACED -fsanitize=fuzzer-no-link
    -fsanitize-coverage-ignorelist=${QUORVEL_COVERAGE_IGNORE})

add_library(quorvel_traced INTERFACE)
target_compile_options(quorvel_traced INTERFACE ${QUORVEL_TRACED})
set(QUORVEL_LAYER_SETTINGS quorvel_traced)
include(${CMAKE_SOURCE_DIR}/cmake/native.cmake)

set(QUORVEL_RUN_FUZZER_SOURCES
  fuzz/log_checks.cpp
  fuzz/random_cafe.cpp
  fuzz/random_names.cpp
  fuzz/run_areas.cpp
  fuzz/run_fuzzer.cpp
  fuzz/steam_root_checks.cpp
  fuzz/written_files.cpp
)
list(TRANSFORM QUORVEL_RUN_FUZZER_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
add_executable(helpers_fuzzer ${CMAKE_SOURCE_DIR}/fuzz/helpers_fuzzer.cpp)
add_executable(run_fuzzer ${QUORVEL_RUN_FUZZER_SOURCES})
add_executable(key_values_fuzzer ${CMAKE_SOURCE_DIR}/fuzz/key_values_fuzzer.cpp)

foreach(target helpers_fuzzer run_fuzzer key_values_fuzzer)
  target_link_libraries(${target} PRIVATE quorvel_test_support quorvel_traced)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endforeach()

# The in-memory Windows-like machine the native builds (host and fuzz) run
# the logic on, the logic's libraries on top of it, and what the tests and
# fuzzers use beside the run. Included after the build's own compile
# options, so that every library gets them; QUORVEL_LAYER_SETTINGS names
# settings of the build for the logic alone.
set(QUORVEL_FAKE_SOURCES
  tests/fake/fake_drives.cpp
  tests/fake/fake_files.cpp
  tests/fake/fake_holds.cpp
  tests/fake/fake_machine_reads.cpp
  tests/fake/interleave.cpp
  tests/fake/fake_listing.cpp
  tests/fake/fake_machine.cpp
  tests/fake/fake_paths.cpp
  tests/fake/fake_profile.cpp
  tests/fake/fake_system.cpp
  tests/fake/memory_fs.cpp
  tests/fake/short_names.cpp
  tests/fake/test_text.cpp
  tests/fake/whole_text.cpp
)
list(TRANSFORM QUORVEL_FAKE_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
add_library(quorvel_fake STATIC ${QUORVEL_FAKE_SOURCES})
find_package(Threads REQUIRED)
target_link_libraries(quorvel_fake PRIVATE quorvel_whole_tree quorvel_base
                      Threads::Threads)

quorvel_build_layers(MACHINE quorvel_fake USING ${QUORVEL_LAYER_SETTINGS})
# The machine check names the version it belongs to.
target_compile_definitions(quorvel_check PRIVATE
  QUORVEL_VERSION_TEXT="${PROJECT_VERSION}")

# Calls by path as another program makes them (tests/by_path.h; the
# in-memory machine answers the ones Win32 would) and the café builders.
add_library(quorvel_test_support STATIC
  ${CMAKE_SOURCE_DIR}/tests/by_path.cpp
  ${CMAKE_SOURCE_DIR}/tests/fake/cafe.cpp)
target_link_libraries(quorvel_test_support PUBLIC quorvel_whole_tree
                      quorvel_logic Threads::Threads)

# The portable logic and the in-memory Windows-like machine it runs on in
# the native builds (host and fuzz). Included after the build's own
# compile options, so that both libraries get them.
add_library(quorvel_core STATIC ${QUORVEL_CORE_SOURCES})
target_include_directories(quorvel_core PUBLIC ${CMAKE_SOURCE_DIR})

set(QUORVEL_FAKE_SOURCES
  tests/by_path.cpp
  tests/fake/cafe.cpp
  tests/fake/fake_drives.cpp
  tests/fake/fake_files.cpp
  tests/fake/fake_holds.cpp
  tests/fake/fake_inspection.cpp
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
target_include_directories(quorvel_fake PUBLIC ${CMAKE_SOURCE_DIR})
find_package(Threads REQUIRED)
target_link_libraries(quorvel_fake PUBLIC quorvel_core Threads::Threads)

# The machine check's logic, on the same in-memory machine.
add_library(quorvel_check STATIC ${QUORVEL_CHECK_SOURCES})
target_link_libraries(quorvel_check PUBLIC quorvel_core)
target_compile_definitions(quorvel_check PRIVATE
  QUORVEL_VERSION_TEXT="${PROJECT_VERSION}")

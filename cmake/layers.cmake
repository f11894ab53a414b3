# The folders of the portable logic form a stack, and the build keeps it:
# each folder is a static library quorvel_<folder> that links the folders
# right below it, compiled against an include root of its own in the build
# tree (layers/<folder>/) that holds links to that folder and to the
# folders below it, and to nothing else. An include of a folder above or
# beside it names a file that does not exist there, and the build fails.
# tests/, fuzz/ and bench/ include from the whole tree (quorvel_whole_tree).

set(QUORVEL_LAYERS_DIR ${CMAKE_BINARY_DIR}/layers)

# Headers named win32* belong to the Win32 side of the seam: they are
# compiled only where Windows' headers are, in the win32 preset.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(QUORVEL_HEADERS_ELSEWHERE "")
else()
  set(QUORVEL_HEADERS_ELSEWHERE "/win32[^/]*\\.h$")
endif()

# quorvel_layer(FOLDER [BELOW FOLDER...] [SEAM] SOURCES FILE...) adds a
# folder on top of the ones named BELOW (the folders right under it, each
# added before). It may include from those and from everything they may
# include. SEAM marks the folder whose header the build's machine (Win32
# or the in-memory one) implements. Sources are named within the folder.
function(quorvel_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "SEAM" "" "BELOW;SOURCES")
  if(folder IN_LIST QUORVEL_LAYERS)
    message(FATAL_ERROR "quorvel_layer(${folder}): added twice")
  elseif(LAYER_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quorvel_layer(${folder}): ${LAYER_UNPARSED_ARGUMENTS}?")
  endif()
  set(sees ${folder})
  foreach(below IN LISTS LAYER_BELOW)
    if(NOT below IN_LIST QUORVEL_LAYERS)
      message(FATAL_ERROR "quorvel_layer(${folder}): ${below} is not added yet")
    endif()
    list(APPEND sees ${QUORVEL_LAYER_${below}_SEES})
  endforeach()
  list(REMOVE_DUPLICATES sees)
  list(TRANSFORM LAYER_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/${folder}/)
  set(QUORVEL_LAYERS ${QUORVEL_LAYERS} ${folder} PARENT_SCOPE)
  set(QUORVEL_LAYER_${folder}_BELOW ${LAYER_BELOW} PARENT_SCOPE)
  set(QUORVEL_LAYER_${folder}_SEES ${sees} PARENT_SCOPE)
  set(QUORVEL_LAYER_${folder}_SOURCES ${LAYER_SOURCES} PARENT_SCOPE)
  if(LAYER_SEAM)
    set(QUORVEL_SEAM_LAYER ${folder} PARENT_SCOPE)
  endif()
endfunction()

# The include root of `folder`: links to the folders it may include.
# Made anew at every configure, so that a link the table no longer names
# does not outlive it.
function(quorvel_make_include_root folder)
  set(root ${QUORVEL_LAYERS_DIR}/${folder})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(seen IN LISTS QUORVEL_LAYER_${folder}_SEES)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${seen} ${root}/${seen} SYMBOLIC)
  endforeach()
endfunction()

# A ctest that compiles probes with the very command line the build gives
# `target` (from compile_commands.json): the headers of `folder` must
# compile, and a header of every other folder of the stack that `folder`
# may not include must not be found.
function(quorvel_add_layer_test name target folder)
  set(others ${QUORVEL_LAYERS})
  list(REMOVE_ITEM others ${QUORVEL_LAYER_${folder}_SEES})
  string(REPLACE ";" "," others "${others}")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND}
            -DTARGET=${target} -DFOLDER=${folder} -DUNSEEN=${others}
            -DHEADERS_ELSEWHERE=${QUORVEL_HEADERS_ELSEWHERE}
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DBINARY_DIR=${CMAKE_BINARY_DIR}
            -DWORK=${CMAKE_BINARY_DIR}/layer-probes/${name}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_layer.cmake)
endfunction()

# Makes every folder added with quorvel_layer its library, in the order
# added. Each links, besides the folders right below it, the targets
# USING privately (the build's own settings: the Win32 flags, the fuzzers'
# tracing); the seam folder's library links MACHINE, the side of the seam
# the build runs on. quorvel_logic links them all, top first, for the
# tests and fuzzers: a program takes from them only what it calls.
function(quorvel_build_layers)
  cmake_parse_arguments(PARSE_ARGV 0 BUILD "" "MACHINE" "USING")
  add_library(quorvel_logic INTERFACE)
  foreach(folder IN LISTS QUORVEL_LAYERS)
    quorvel_make_include_root(${folder})
    set(sources ${QUORVEL_LAYER_${folder}_SOURCES})
    if(NOT sources)
      # A folder of headers alone is compiled all the same, so that its
      # includes are held to its root too.
      file(GLOB headers RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
           ${CMAKE_SOURCE_DIR}/${folder}/*.h)
      if(QUORVEL_HEADERS_ELSEWHERE)
        list(FILTER headers EXCLUDE REGEX "${QUORVEL_HEADERS_ELSEWHERE}")
      endif()
      list(TRANSFORM headers REPLACE "(.+)" "#include \"\\1\"\n")
      string(JOIN "" text ${headers})
      set(sources ${CMAKE_BINARY_DIR}/layer-headers/${folder}.cpp)
      file(CONFIGURE OUTPUT ${sources} CONTENT "${text}")
    endif()
    add_library(quorvel_${folder} STATIC ${sources})
    target_include_directories(quorvel_${folder} PRIVATE
                               ${QUORVEL_LAYERS_DIR}/${folder})
    list(TRANSFORM QUORVEL_LAYER_${folder}_BELOW PREPEND quorvel_
         OUTPUT_VARIABLE below)
    target_link_libraries(quorvel_${folder} PUBLIC ${below}
                          PRIVATE ${BUILD_USING})
    if(folder STREQUAL QUORVEL_SEAM_LAYER)
      target_link_libraries(quorvel_${folder} PUBLIC ${BUILD_MACHINE})
    endif()
    quorvel_add_layer_test(layer_includes_${folder} quorvel_${folder} ${folder})
    set(top_first quorvel_${folder} ${top_first})
  endforeach()
  target_link_libraries(quorvel_logic INTERFACE ${top_first})
endfunction()

# What tests/, fuzz/ and bench/ compile against: the whole tree.
add_library(quorvel_whole_tree INTERFACE)
target_include_directories(quorvel_whole_tree INTERFACE ${CMAKE_SOURCE_DIR})

# Holds one folder of the stack to what it may include, with the very
# compile line the build gives the folder's library (compile_commands.json),
# so that a flag that widens the include path is caught too. Run by ctest
# (cmake/layers.cmake):
#   cmake -DTARGET=quorvel_steam -DFOLDER=steam -DUNSEEN=library,launch,app
#         [-DHEADERS_ELSEWHERE=REGEX] -DSOURCE_DIR=... -DBINARY_DIR=...
#         -DWORK=... -P check_layer.cmake
# Passes when the folder's headers (but those matching HEADERS_ELSEWHERE,
# compiled in another build) compile together, a header of every
# folder in UNSEEN is not found, and no include of the folder climbs out
# with "..".

string(REPLACE "," ";" unseen "${UNSEEN}")
set(failures 0)
macro(fail text)
  message("FAIL: ${text}")
  math(EXPR failures "${failures} + 1")
endmacro()

# The compile line of one of the target's sources.
file(READ ${BINARY_DIR}/compile_commands.json json)
string(JSON count LENGTH "${json}")
set(command "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON line GET "${json}" ${i} command)
    if(line MATCHES "CMakeFiles/${TARGET}\\.dir/")
      set(command "${line}")
      string(JSON directory GET "${json}" ${i} directory)
      break()
    endif()
  endforeach()
endif()
if(command STREQUAL "")
  message(FATAL_ERROR "no compile line of ${TARGET} in compile_commands.json")
endif()

# The same line without its source, object and dependency file.
separate_arguments(arguments UNIX_COMMAND "${command}")
set(compile "")
set(skip_next FALSE)
foreach(argument IN LISTS arguments)
  if(skip_next)
    set(skip_next FALSE)
  elseif(argument MATCHES "^-(o|c|MF|MT|MQ)$")
    set(skip_next TRUE)
  elseif(NOT argument MATCHES "^-MM?D$")
    list(APPEND compile "${argument}")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Compiles `text` as a file of its own; `code` and `output` as the
# compiler left them.
function(probe name text)
  file(WRITE ${WORK}/${name}.cpp "${text}")
  execute_process(COMMAND ${compile} -fsyntax-only ${WORK}/${name}.cpp
                  WORKING_DIRECTORY ${directory}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(code "${result}" PARENT_SCOPE)
  set(output "${out}" PARENT_SCOPE)
endfunction()

# The folder's own headers, all at once: what they include is within
# reach, and the compile line itself works.
file(GLOB own RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${FOLDER}/*.h)
if(HEADERS_ELSEWHERE)
  list(FILTER own EXCLUDE REGEX "${HEADERS_ELSEWHERE}")
endif()
set(text "")
foreach(header IN LISTS own)
  string(APPEND text "#include \"${header}\"\n")
endforeach()
probe(own_headers "${text}")
if(NOT code EQUAL 0)
  fail("the headers of ${FOLDER}/ do not compile with ${TARGET}'s line:\n${output}")
else()
  list(LENGTH own count)
  message("${FOLDER}: its ${count} headers compile with ${TARGET}'s line")
endif()

# One header of every folder it may not include: not found.
foreach(other IN LISTS unseen)
  file(GLOB headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${other}/*.h)
  list(SORT headers)
  if(NOT headers)
    message("${FOLDER}: ${other}/ has no header to probe")
    continue()
  endif()
  list(GET headers 0 header)
  probe(sees_${other} "#include \"${header}\"\n")
  string(REPLACE "." "\\." pattern "${header}")
  if(code EQUAL 0)
    fail("${FOLDER}/ can include ${header}")
  elseif(NOT output MATCHES "${pattern}: No such file or directory|'${pattern}' file not found")
    fail("${FOLDER}/ including ${header} fails otherwise than not found:\n${output}")
  else()
    message("${FOLDER}: #include \"${header}\" is not found")
  endif()
endforeach()

# A relative include would reach past the root from the file's own place.
file(GLOB files ${SOURCE_DIR}/${FOLDER}/*.h ${SOURCE_DIR}/${FOLDER}/*.cpp)
foreach(file IN LISTS files)
  file(STRINGS ${file} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.")
  if(climbing)
    fail("${file} includes through \"..\": ${climbing}")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the checks of ${FOLDER}/ failed")
endif()

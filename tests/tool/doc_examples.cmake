# Runs every example of a Markdown document: an indented line "$ quorvel ARGS" followed by the
# indented lines it prints, standard output first and standard error after it. The command runs
# in bash (for the quoting the document shows) in a directory holding the tags.txt the document
# speaks of and every file it shows as "$ cat FILE" with its lines; a line "..." ends what is
# compared of an example's output, and "..." within a line stands for any text of that line
# (the list of the commands, which their table makes).
#
#   cmake -DDOC=docs/cli.md -DTOOL_DIR=dir/of/quorvel -DWORK_DIR=dir -P doc_examples.cmake

cmake_minimum_required(VERSION 3.22...3.25)

foreach(variable DOC TOOL_DIR WORK_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "doc_examples.cmake needs -D${variable}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/tags.txt" "de_DE\nen_GB\nen_US\nfr_FR\n")

file(READ "${DOC}" text)
set(examples 0)
set(failures 0)
set(command "")

# Compares the output of the example in `command` with `expected` (lines joined by "\n").
function(check_example)
  execute_process(COMMAND bash -c "PATH='${TOOL_DIR}':\"$PATH\"; ${command}"
    WORKING_DIRECTORY "${WORK_DIR}" OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(actual "${out}${err}")
  string(REGEX REPLACE "\n+$" "" actual "${actual}")
  string(REGEX REPLACE "\n+$" "" wanted "${expected}")
  if(elided)
    string(LENGTH "${wanted}" length)
    string(SUBSTRING "${actual}" 0 ${length} actual)
  endif()
  set(matches FALSE)
  if(wanted MATCHES "[.][.][.]")
    # The expected text as a regular expression: every character that means something there
    # escaped, then each "..." any text within its line.
    set(pattern "${wanted}")
    foreach(special \\ . [ ] * + ? ( ) ^ $ |)
      string(REPLACE "${special}" "\\${special}" pattern "${pattern}")
    endforeach()
    string(REPLACE "\\.\\.\\." "[^\n]*" pattern "${pattern}")
    if(actual MATCHES "^${pattern}$")
      set(matches TRUE)
    endif()
  elseif(actual STREQUAL wanted)
    set(matches TRUE)
  endif()
  if(NOT matches)
    message("example: $ ${command}\n---- expected:\n${wanted}\n---- printed:\n${actual}\n")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

# The document is walked line by line with string(FIND), not as a CMake list, so that the ";"
# of headers reaches the command as written.
set(blank_lines "")
set(shown_file "")
while(NOT text STREQUAL "")
  string(FIND "${text}" "\n" end)
  if(end EQUAL -1)
    set(line "${text}")
    set(text "")
  else()
    string(SUBSTRING "${text}" 0 ${end} line)
    math(EXPR next "${end} + 1")
    string(SUBSTRING "${text}" ${next} -1 text)
  endif()

  if(line MATCHES "^    \\$ cat ([A-Za-z0-9_.]+)$")
    # A file the document shows is written for the examples after it.
    if(NOT command STREQUAL "")
      check_example()
      set(command "")
    endif()
    set(shown_file "${WORK_DIR}/${CMAKE_MATCH_1}")
    file(WRITE "${shown_file}" "")
  elseif(line MATCHES "^    \\$ (quorvel.*)$")
    set(shown_file "")
    if(NOT command STREQUAL "")
      check_example()
    endif()
    set(command "${CMAKE_MATCH_1}")
    set(expected "")
    set(blank_lines "")
    set(elided FALSE)
    math(EXPR examples "${examples} + 1")
  elseif(NOT shown_file STREQUAL "" AND line MATCHES "^    (.*)$")
    file(APPEND "${shown_file}" "${CMAKE_MATCH_1}\n")
  elseif(NOT shown_file STREQUAL "")
    set(shown_file "")
  elseif(NOT command STREQUAL "" AND line MATCHES "^    (.*)$")
    if(CMAKE_MATCH_1 STREQUAL "...")
      set(elided TRUE)
    elseif(NOT elided)
      string(APPEND expected "${blank_lines}${CMAKE_MATCH_1}\n")
    endif()
    set(blank_lines "")
  elseif(NOT command STREQUAL "" AND line STREQUAL "")
    # A blank line belongs to the output only when the example goes on after it.
    string(APPEND blank_lines "\n")
  elseif(NOT command STREQUAL "")
    check_example()
    set(command "")
  endif()
endwhile()
if(NOT command STREQUAL "")
  check_example()
endif()

if(examples EQUAL 0)
  message(FATAL_ERROR "${DOC}: no example found")
endif()
if(failures GREATER 0)
  message(FATAL_ERROR "${DOC}: ${failures} of ${examples} examples print other than shown")
endif()
message(STATUS "${DOC}: ${examples} examples print what is shown")

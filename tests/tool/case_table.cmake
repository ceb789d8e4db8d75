# Reading the tool's case table (cases.txt, whose format its first lines describe): shared by
# the configure step, which splits the table once into one file per case, and by
# run_case.cmake, which runs one such file.
#
# The table is walked line by line with string(FIND), not as a CMake list, so that the ";" of
# q-values and the brackets of regular expressions reach the case as written.

# Moves the first line of the text in `text_var` (without its newline) into `line_var`.
macro(take_line text_var line_var)
  string(FIND "${${text_var}}" "\n" take_line_end)
  if(take_line_end EQUAL -1)
    set(${line_var} "${${text_var}}")
    set(${text_var} "")
  else()
    string(SUBSTRING "${${text_var}}" 0 ${take_line_end} ${line_var})
    math(EXPR take_line_next "${take_line_end} + 1")
    string(SUBSTRING "${${text_var}}" ${take_line_next} -1 ${text_var})
  endif()
endmacro()

# Splits the case table `table_file` into `dir`/<name>.case, each holding the lines of one case
# below its "case" line, and sets `names_var` to the names of the cases this build runs: a case
# marked "unix" is left out of a Windows build.
function(quorvel_split_case_table table_file dir names_var)
  file(READ "${table_file}" table)
  string(REPLACE "\r\n" "\n" table "${table}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  set(names "")
  set(case_file "")
  while(NOT table STREQUAL "")
    take_line(table line)
    if(line MATCHES "^case ")
      if(NOT line MATCHES "^case ([A-Za-z0-9_]+)( unix)?$")
        message(FATAL_ERROR "${table_file}: cannot read \"${line}\"")
      endif()
      set(name "${CMAKE_MATCH_1}")
      set(unix_only "${CMAKE_MATCH_2}")
      set(case_file "${dir}/${name}.case")
      if(EXISTS "${case_file}")
        message(FATAL_ERROR "${table_file}: case ${name} is there twice")
      endif()
      file(WRITE "${case_file}" "")
      if(NOT (unix_only AND WIN32))
        list(APPEND names "${name}")
      endif()
    elseif(NOT case_file STREQUAL "")
      file(APPEND "${case_file}" "${line}\n")
    endif()
  endwhile()
  set(${names_var} "${names}" PARENT_SCOPE)
endfunction()

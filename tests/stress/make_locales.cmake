# Generates the C locales the locale test sets, into a directory of its own that the test
# finds through LOCPATH, so that nothing is installed on the system and no root is needed.
# A locale that cannot be generated (no localedef, no locale sources) is left out; the test
# then skips it and names it.
#
# cmake -DDIR=<output directory> -P make_locales.cmake
cmake_minimum_required(VERSION 3.22...3.25)

if(NOT DIR)
  message(FATAL_ERROR "make_locales.cmake needs -DDIR=...")
endif()
find_program(LOCALEDEF localedef)
if(NOT LOCALEDEF)
  message(WARNING "no localedef: the locale test will skip its locales")
  return()
endif()

file(MAKE_DIRECTORY "${DIR}")
foreach(entry tr_TR:UTF-8 tr_TR:ISO-8859-9 de_DE:ISO-8859-1)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 source)
  list(GET parts 1 charmap)
  set(name "${source}.${charmap}")
  if(EXISTS "${DIR}/${name}/LC_CTYPE")
    continue()
  endif()
  # localedef exits with 1 after mere warnings; the locale is there all the same.
  execute_process(COMMAND "${LOCALEDEF}" --no-archive -i ${source} -f ${charmap} "${DIR}/${name}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT EXISTS "${DIR}/${name}/LC_CTYPE")
    message(WARNING "could not generate ${name} (localedef ${status}): ${out}")
  endif()
endforeach()

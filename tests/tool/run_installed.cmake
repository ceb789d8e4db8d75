# Copies an install tree to a new place and runs the installed quorvel tool there on the example
# request, so that the tool must find the library relative to itself.
#
#   cmake -DPREFIX=dir -DBINDIR=bin -DLIBDIR=lib [-DREADELF=readelf] -DCASE_DIR=<split table>
#         -DWORK_DIR=dir -DRUN_CASE=run_case.cmake -P run_installed.cmake
cmake_minimum_required(VERSION 3.22...3.25)

foreach(variable PREFIX BINDIR LIBDIR CASE_DIR WORK_DIR RUN_CASE)
  if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
    message(FATAL_ERROR "run_installed.cmake needs -D${variable}=...")
  endif()
endforeach()

set(tool "${PREFIX}/${BINDIR}/quorvel")
if(NOT EXISTS "${tool}")
  message(FATAL_ERROR "the install tree lacks ${BINDIR}/quorvel")
endif()

if(READELF)
  execute_process(COMMAND "${READELF}" -d "${tool}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
  file(RELATIVE_PATH bin_to_lib "/prefix/${BINDIR}" "/prefix/${LIBDIR}")
  if(NOT status EQUAL 0 OR NOT dynamic MATCHES "(RUNPATH|RPATH)[^\n]*\\[\\$ORIGIN/${bin_to_lib}\\]")
    message(FATAL_ERROR "the installed tool does not look for its library in "
      "\$ORIGIN/${bin_to_lib}:\n${dynamic}")
  endif()
endif()

set(moved "${WORK_DIR}/moved")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${moved}")
file(COPY "${PREFIX}/" DESTINATION "${moved}")

foreach(case overview_request overview_request_explained)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DTOOL=${moved}/${BINDIR}/quorvel"
    "-DCASE_FILE=${CASE_DIR}/${case}.case" "-DWORK_DIR=${WORK_DIR}/cases" -P "${RUN_CASE}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the moved install tree's tool fails:\n${out}")
  endif()
endforeach()
message(STATUS "the installed tool runs from ${moved}")

# A reader that goes away after one byte ends the tool quietly: by SIGPIPE, with nothing on
# standard error. The output (some 300 KB) is larger than any pipe's buffer.
#
#   cmake -DTOOL=path/to/quorvel -P closed_pipe.cmake

cmake_minimum_required(VERSION 3.22...3.25)

string(REPEAT "en_US;" 2000 tags)
execute_process(COMMAND ${TOOL} info ${tags} COMMAND head -c 1
  RESULTS_VARIABLE results OUTPUT_VARIABLE out ERROR_VARIABLE err)
list(GET results 0 status)
if(NOT status STREQUAL "SIGPIPE" OR NOT err STREQUAL "" OR NOT out STREQUAL "e")
  message(FATAL_ERROR "quorvel info | head -c 1: status ${status}, output \"${out}\", "
    "standard error \"${err}\" (expected SIGPIPE, \"e\" and nothing)")
endif()

# Checks the exports of a library with a C interface (libquorvel-negotiate): the defined exports
# must be exactly the functions listed in EXPECTED, each a function named quorvel_* with C
# linkage (no mangled name, no data, nothing of the C++ standard library), and on ELF each under
# the version node VERSION_NODE.
#   cmake -DNM=<nm> -DLIBRARY=<.so> -DEXPECTED=<list> -DVERSION_NODE=<node> -P check_c_exports.cmake
#   cmake -DOBJDUMP=<objdump> -DCXXFILT=<c++filt> -DLIBRARY=<.dll> -DEXPECTED=<list>
#     -P check_c_exports.cmake
cmake_minimum_required(VERSION 3.25)
if(DEFINED OBJDUMP)
  set(reader read_pe_exports.cmake)
  set(tools OBJDUMP CXXFILT)
else()
  set(reader read_elf_exports.cmake)
  set(tools NM VERSION_NODE)
endif()
foreach(var ${tools} LIBRARY EXPECTED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_c_exports.cmake needs -D${var}=...")
  endif()
endforeach()

function(read_lines out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed: ${error}")
  endif()
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/${reader}")
read_exports(mangled demangled failures)

set(found)
foreach(entry IN LISTS mangled)
  string(SUBSTRING "${entry}" 0 1 type)
  string(REGEX REPLACE "^. " "" name "${entry}")
  list(APPEND found "${name}")
  if(NOT type STREQUAL "T" OR NOT name MATCHES "^quorvel_[a-z_]+$")
    list(APPEND failures "not a quorvel_ C function: ${type} ${name}")
  endif()
endforeach()

file(STRINGS "${EXPECTED}" expected REGEX "^[^#]")
foreach(name IN LISTS expected)
  if(NOT name IN_LIST found)
    list(APPEND failures "missing: ${name}")
  endif()
endforeach()
foreach(name IN LISTS found)
  if(NOT name IN_LIST expected)
    list(APPEND failures "not in the expected list: ${name}")
  endif()
endforeach()

list(LENGTH found exported)
if(failures)
  list(JOIN failures "\n  " report)
  message(FATAL_ERROR "${LIBRARY}: ${exported} exported symbols\n  ${report}")
endif()
message(STATUS "${LIBRARY}: exactly the ${exported} functions of the C interface")

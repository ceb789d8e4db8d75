# Checks the exported symbols of the shared library against its ABI: the defined exports must
# be exactly the mangled names listed in EXPECTED, and their demangled forms must be the 15
# operations and 2 constants of each family. Anything else (an internal helper, a standard
# library instantiation) fails.
#
# The exports are read by the reader for the library's format, which defines read_exports():
# an ELF library with nm (read_elf_exports.cmake),
#   cmake -DNM=<nm> -DLIBRARY=<.so> -DEXPECTED=<expected_symbols.txt> -P check_exports.cmake
# a DLL with objdump and c++filt (read_pe_exports.cmake),
#   cmake -DOBJDUMP=<objdump> -DCXXFILT=<c++filt> -DLIBRARY=<.dll>
#     -DEXPECTED=<expected_dll_exports.txt> -P check_exports.cmake
cmake_minimum_required(VERSION 3.22...3.25)
if(DEFINED OBJDUMP)
  set(reader read_pe_exports.cmake)
  set(tools OBJDUMP CXXFILT)
else()
  set(reader read_elf_exports.cmake)
  set(tools NM)
endif()
foreach(var ${tools} LIBRARY EXPECTED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_exports.cmake needs -D${var}=...")
  endif()
endforeach()

# Runs a tool and splits its output into lines.
function(read_lines out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed: ${error}")
  endif()
  # Demangled names hold ';' nowhere, but escape it anyway before turning lines into a list.
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/${reader}")

# Problems the reader sees (an ELF export outside the version node) are failures too.
read_exports(mangled demangled failures)

set(operations isKnownLocale isKnownLanguage lookupLanguageForLocale lookupPriorityOrdinal
  lookupPerLangPriorityList localeToLanguage canonicalize getFallbackWithinLanguage
  getFallbackByLocale getFallbackByDominance getFallbackForEntity normalizeLocales
  getLocaleFromNormalizedLocales getLocalesFromNormalizedLocales combineNormalizedLocales)
set(constants DEFAULT SOURCE)

set(found)
set(seen_names)
foreach(entry pretty IN ZIP_LISTS mangled demangled)
  string(REGEX REPLACE "^. " "" name "${entry}")
  string(SUBSTRING "${entry}" 0 1 type)
  string(REGEX REPLACE "^. " "" pretty "${pretty}")
  list(APPEND found "${name}")

  # The demangled form: a family's namespace, one of its names, and for an operation (type T)
  # its parameter list, for a constant (type B, D or R) nothing but the ABI tag.
  if(pretty MATCHES "^(quorvelw?400)::([A-Za-z]+)(.*)$")
    set(family "${CMAKE_MATCH_1}")
    set(member "${CMAKE_MATCH_2}")
    set(rest "${CMAKE_MATCH_3}")
    if(member IN_LIST operations AND type STREQUAL "T" AND rest MATCHES "^\\(")
      list(APPEND seen_names "${family}::${member}")
    elseif(member IN_LIST constants AND type MATCHES "^[BDR]$"
           AND rest MATCHES "^(\\[abi:cxx11\\])?$")
      list(APPEND seen_names "${family}::${member}")
    else()
      list(APPEND failures "not part of the interface: ${type} ${pretty}")
    endif()
  elseif(pretty MATCHES "(^|[^A-Za-z_])std::")
    list(APPEND failures "standard library symbol exported: ${type} ${pretty}")
  else()
    list(APPEND failures "unexpected symbol: ${type} ${pretty}")
  endif()
endforeach()

# Every operation and constant once per family, by demangled name.
foreach(family quorvelw400 quorvel400)
  foreach(member IN LISTS operations constants)
    set(matches "${seen_names}")
    list(FILTER matches INCLUDE REGEX "^${family}::${member}$")
    list(LENGTH matches times)
    if(NOT times EQUAL 1)
      list(APPEND failures "${family}::${member} exported ${times} times")
    endif()
  endforeach()
endforeach()

# The exact mangled list: argument types and ABI tags are part of the interface too.
file(STRINGS "${EXPECTED}" expected REGEX "^[^#]")
list(SORT found)
list(SORT expected)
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
message(STATUS "${LIBRARY}: exactly the ${exported} symbols of the interface")

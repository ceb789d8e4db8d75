# Checks the dynamic symbol table of the shared library against its ABI: the defined dynamic
# symbols must be exactly the mangled names listed in EXPECTED, each under the version node
# QUORVEL_4_0, and their demangled forms must be the 15 operations and 2 constants of each
# family. Anything else (an internal helper, a standard library instantiation) fails.
#
# cmake -DNM=<nm> -DLIBRARY=<.so> -DEXPECTED=<expected_symbols.txt> -P check_exports.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var NM LIBRARY EXPECTED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_exports.cmake needs -D${var}=...")
  endif()
endforeach()

# Reads `nm -D --defined-only [extra]` into a list of "type name" entries.
function(read_dynamic_symbols out)
  execute_process(COMMAND "${NM}" -D --defined-only ${ARGN} "${LIBRARY}"
    OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${error}")
  endif()
  # Demangled names hold ';' nowhere, but escape it anyway before turning lines into a list.
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(entries)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) (.+)$")
      list(APPEND entries "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

set(failures)
read_dynamic_symbols(mangled)
read_dynamic_symbols(demangled -C)
list(LENGTH mangled count)
list(LENGTH demangled demangled_count)
if(NOT count EQUAL demangled_count)
  message(FATAL_ERROR "nm listed ${count} symbols mangled but ${demangled_count} demangled")
endif()

set(operations isKnownLocale isKnownLanguage lookupLanguageForLocale lookupPriorityOrdinal
  lookupPerLangPriorityList localeToLanguage canonicalize getFallbackWithinLanguage
  getFallbackByLocale getFallbackByDominance getFallbackForEntity normalizeLocales
  getLocaleFromNormalizedLocales getLocalesFromNormalizedLocales combineNormalizedLocales)
set(constants DEFAULT SOURCE)

set(found)
set(seen_names)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET mangled ${i} entry)
  list(GET demangled ${i} pretty)
  string(REGEX REPLACE "^. " "" name "${entry}")
  string(SUBSTRING "${entry}" 0 1 type)
  string(REGEX REPLACE "^. " "" pretty "${pretty}")
  if(type STREQUAL "A" AND name STREQUAL "QUORVEL_4_0")
    continue()  # the version node itself
  endif()
  if(NOT name MATCHES "@@QUORVEL_4_0$")
    list(APPEND failures "not under version QUORVEL_4_0: ${pretty}")
  endif()
  string(REGEX REPLACE "@.*$" "" name "${name}")
  string(REGEX REPLACE "@.*$" "" pretty "${pretty}")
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

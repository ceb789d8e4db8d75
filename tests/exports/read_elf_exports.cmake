# The reader of an ELF library's exports, for check_exports.cmake: nm (-DNM) on the dynamic
# symbol table, where each export must also lie under the version node QUORVEL_4_0 (or the one
# VERSION_NODE names).

# Reads `nm -D --defined-only [extra]` into a list of "type name" entries.
function(read_dynamic_symbols out)
  read_lines(lines "${NM}" -D --defined-only ${ARGN} "${LIBRARY}")
  set(entries)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) (.+)$")
      list(APPEND entries "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# Sets `mangled_out` and `demangled_out` to the exports as "type name" entries in the same
# order, without their version, and `problems_out` to the exports outside the version node.
function(read_exports mangled_out demangled_out problems_out)
  if(NOT DEFINED VERSION_NODE)
    set(VERSION_NODE QUORVEL_4_0)
  endif()
  read_dynamic_symbols(versioned_mangled)
  read_dynamic_symbols(versioned_demangled -C)
  list(LENGTH versioned_mangled count)
  list(LENGTH versioned_demangled demangled_count)
  if(NOT count EQUAL demangled_count)
    message(FATAL_ERROR "${count} exports read mangled but ${demangled_count} demangled")
  endif()
  set(mangled)
  set(demangled)
  set(problems)
  foreach(entry pretty IN ZIP_LISTS versioned_mangled versioned_demangled)
    if(entry STREQUAL "A ${VERSION_NODE}")
      continue()  # the version node itself
    endif()
    if(NOT entry MATCHES "@@${VERSION_NODE}$")
      string(REGEX REPLACE "^. " "" name "${pretty}")
      list(APPEND problems "not under version ${VERSION_NODE}: ${name}")
    endif()
    string(REGEX REPLACE "@.*$" "" entry "${entry}")
    string(REGEX REPLACE "@.*$" "" pretty "${pretty}")
    list(APPEND mangled "${entry}")
    list(APPEND demangled "${pretty}")
  endforeach()
  set(${mangled_out} "${mangled}" PARENT_SCOPE)
  set(${demangled_out} "${demangled}" PARENT_SCOPE)
  set(${problems_out} "${problems}" PARENT_SCOPE)
endfunction()

# How a library of this package is made and installed. The top level includes this file before
# it declares a library; each library of the package is declared with quorvel_add_library and
# lands in the one export set, quorvelTargets, that find_package(quorvel) reads.
#
# Form: QUORVEL_BUILD_SHARED makes every library of the package shared (the default, the only
# form the packages ship) or static. A static library, and everything that compiles against it,
# has QUORVEL_STATIC defined, which empties each library's export macro: no dllexport or
# dllimport, and the library's symbols stay hidden in the program or library that links it.
#
# Install components:
#   Runtime      the shared libraries (the DLLs on Windows), what an installed program needs;
#   Development  the headers, the link libraries (the .so link, the import or static library),
#                the CMake package and the pkg-config files;
#   Tool         the quorvel program and its man page (tools/).
# QUORVEL_INSTALL installs all three; it is on for the top-level project only. Embedded
# (add_subdirectory, FetchContent), the package still installs its Runtime part, so that the
# embedding project's `cmake --install` gives its programs the library they were linked with;
# QUORVEL_INSTALL_RUNTIME=OFF leaves that out too.

if(QUORVEL_BUILD_SHARED)
  set(QUORVEL_LIBRARY_TYPE SHARED)
  set(QUORVEL_LIBRARY_DEFINITIONS)
else()
  set(QUORVEL_LIBRARY_TYPE STATIC)
  set(QUORVEL_LIBRARY_DEFINITIONS QUORVEL_STATIC)
endif()

# quorvel_add_library(<target> EXPORT_NAME <name> OUTPUT_NAME <file name> SOVERSION <n>
#                     [HEADERS <public header>...])
# Declares a library of the package in the chosen form, with its alias quorvel::<name>, hidden
# visibility and, when installed, its place in the export set. Its sources, its own "building
# the library" definition and what it links are the caller's to add.
function(quorvel_add_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPORT_NAME;OUTPUT_NAME;SOVERSION" "HEADERS")
  foreach(required EXPORT_NAME OUTPUT_NAME SOVERSION)
    if(NOT arg_${required})
      message(FATAL_ERROR "quorvel_add_library(${target}) needs ${required}")
    endif()
  endforeach()
  add_library(${target} ${QUORVEL_LIBRARY_TYPE})
  add_library(quorvel::${arg_EXPORT_NAME} ALIAS ${target})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${arg_OUTPUT_NAME}
    EXPORT_NAME ${arg_EXPORT_NAME}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${arg_SOVERSION}
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(QUORVEL_LIBRARY_DEFINITIONS)
    target_compile_definitions(${target} PUBLIC ${QUORVEL_LIBRARY_DEFINITIONS})
  endif()

  if(QUORVEL_INSTALL)
    install(TARGETS ${target} EXPORT quorvelTargets
      RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
      LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
        NAMELINK_COMPONENT Development
      ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
      INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    if(arg_HEADERS)
      install(FILES ${arg_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT Development)
    endif()
  elseif(QUORVEL_INSTALL_RUNTIME AND QUORVEL_BUILD_SHARED)
    # What the embedding project's programs load, and nothing to compile or link against.
    install(TARGETS ${target}
      RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
      LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_SKIP)
  endif()
endfunction()

# quorvel_install_package(): the CMake package of every library declared above. Called once,
# after the last library.
function(quorvel_install_package)
  if(NOT QUORVEL_INSTALL)
    return()
  endif()
  include(CMakePackageConfigHelpers)
  set(cmake_dir "${CMAKE_INSTALL_LIBDIR}/cmake/quorvel")
  install(EXPORT quorvelTargets NAMESPACE quorvel:: DESTINATION ${cmake_dir}
    COMPONENT Development)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/quorvelConfig.cmake.in
    "${PROJECT_BINARY_DIR}/quorvelConfig.cmake"
    INSTALL_DESTINATION ${cmake_dir})
  write_basic_package_version_file("${PROJECT_BINARY_DIR}/quorvelConfigVersion.cmake"
    COMPATIBILITY SameMajorVersion)
  install(FILES
    "${PROJECT_BINARY_DIR}/quorvelConfig.cmake"
    "${PROJECT_BINARY_DIR}/quorvelConfigVersion.cmake"
    DESTINATION ${cmake_dir}
    COMPONENT Development)
endfunction()

# Drives one packaging check; CTest runs one per MODE:
#   install         installs the build tree into PREFIX and checks the installed layout;
#   find_package    builds and runs find_package/ against PREFIX;
#   pkg_config      compiles consumer.cpp with the flags pkg-config gives for PREFIX and runs it;
#   add_subdirectory builds and runs add_subdirectory/ with the library's source tree embedded.
#
# cmake -DMODE=... -DSOURCE_DIR=... -DBINARY_DIR=... -DWORK_DIR=... -DPREFIX=...
#       -DCXX_COMPILER=... -DGENERATOR=... [-DCONFIG=...] [-DCXX_FLAGS=...] [-DLINKER_FLAGS=...]
#       [-DPKG_CONFIG=...] [-DREADELF=...] [-DLIBDIR=...] -DVERSION=... -DSOVERSION=...
#       -P run_consumer.cmake
# LIBDIR is the install tree's library directory below PREFIX (lib, lib64, lib/<multiarch>).
cmake_minimum_required(VERSION 3.25)

foreach(var MODE SOURCE_DIR BINARY_DIR WORK_DIR PREFIX CXX_COMPILER GENERATOR VERSION SOVERSION)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "run_consumer.cmake needs -D${var}=...")
  endif()
endforeach()
# The library's own build may have no build type; its install then has to be asked for without
# one, or the per-configuration part of the CMake package is left out. Consumers build Release.
if(CONFIG)
  set(install_config --config "${CONFIG}")
else()
  set(install_config)
  set(CONFIG Release)
endif()
if(NOT LIBDIR)
  set(LIBDIR lib)
endif()
set(here "${CMAKE_CURRENT_LIST_DIR}")

# Runs a command and stops with its output when it fails.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}")
  endif()
endfunction()

# Configures, builds and runs the consumer project in `project_dir`.
function(build_and_run project_dir build_dir)
  file(REMOVE_RECURSE "${build_dir}")
  run("${CMAKE_COMMAND}" -S "${project_dir}" -B "${build_dir}" -G "${GENERATOR}"
    "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_BUILD_TYPE=${CONFIG}"
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    "-DCMAKE_SHARED_LINKER_FLAGS=${LINKER_FLAGS}" ${ARGN})
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  run("${CMAKE_COMMAND}" --build "${build_dir}" --config "${CONFIG}" --parallel ${cores})
  find_program(program consumer PATHS "${build_dir}" "${build_dir}/${CONFIG}" NO_DEFAULT_PATH
    NO_CACHE)
  if(NOT program)
    message(FATAL_ERROR "no consumer program was built in ${build_dir}")
  endif()
  run("${program}")
  set(consumer_program "${program}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "install")
  file(REMOVE_RECURSE "${PREFIX}")
  run("${CMAKE_COMMAND}" --install "${BINARY_DIR}" --prefix "${PREFIX}" ${install_config})
  foreach(file
      include/quorvelw400.h include/quorvel400.h include/quorvel_export.h
      ${LIBDIR}/libquorvel-4-0.so ${LIBDIR}/libquorvel-4-0.so.${SOVERSION}
      ${LIBDIR}/libquorvel-4-0.so.${VERSION} ${LIBDIR}/cmake/quorvel/quorvelConfig.cmake
      ${LIBDIR}/cmake/quorvel/quorvelConfigVersion.cmake
      ${LIBDIR}/cmake/quorvel/quorvelTargets.cmake ${LIBDIR}/pkgconfig/quorvel-4-0.pc)
    if(NOT EXISTS "${PREFIX}/${file}")
      message(FATAL_ERROR "the install tree lacks ${file}")
    endif()
  endforeach()
  # Nothing of the library's inside lands in the public include directory.
  file(GLOB headers RELATIVE "${PREFIX}/include" "${PREFIX}/include/*")
  list(SORT headers)
  if(NOT headers STREQUAL "quorvel400.h;quorvel_export.h;quorvelw400.h")
    message(FATAL_ERROR "unexpected public headers: ${headers}")
  endif()
  if(READELF)
    execute_process(COMMAND "${READELF}" -d "${PREFIX}/${LIBDIR}/libquorvel-4-0.so"
      OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT dynamic MATCHES "SONAME[^\n]*\\[libquorvel-4-0\\.so\\.${SOVERSION}\\]")
      message(FATAL_ERROR "the installed library lacks the SONAME libquorvel-4-0.so.${SOVERSION}")
    endif()
  endif()

elseif(MODE STREQUAL "find_package")
  build_and_run("${here}/find_package" "${WORK_DIR}/find_package"
    "-DCMAKE_PREFIX_PATH=${PREFIX}" "-DQUORVEL_EXPECTED_PREFIX=${PREFIX}"
    "-DQUORVEL_EXPECTED_LIBDIR=${LIBDIR}")

elseif(MODE STREQUAL "pkg_config")
  if(NOT PKG_CONFIG)
    message(FATAL_ERROR "pkg-config was not found; install it to run this check")
  endif()
  # PKG_CONFIG_LIBDIR replaces the default search path, so only the tree under test is seen.
  set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/${LIBDIR}/pkgconfig")
  unset(ENV{PKG_CONFIG_PATH})
  execute_process(COMMAND "${PKG_CONFIG}" --modversion quorvel-4-0
    OUTPUT_VARIABLE modversion OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT modversion STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config reports version '${modversion}', expected ${VERSION}")
  endif()
  execute_process(COMMAND "${PKG_CONFIG}" --cflags --libs quorvel-4-0
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "pkg-config --cflags --libs quorvel-4-0 failed")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
  separate_arguments(linker_flags UNIX_COMMAND "${LINKER_FLAGS}")
  set(build_dir "${WORK_DIR}/pkg_config")
  file(REMOVE_RECURSE "${build_dir}")
  file(MAKE_DIRECTORY "${build_dir}")
  # The way the README tells a user to build: c++ -std=c++17 app.cpp $(pkg-config ...).
  run("${CXX_COMPILER}" -std=c++17 ${cxx_flags} "${here}/consumer.cpp" -o "${build_dir}/consumer"
    ${flags} ${linker_flags})
  if(READELF)
    execute_process(COMMAND "${READELF}" -d "${build_dir}/consumer" OUTPUT_VARIABLE dynamic)
    if(NOT dynamic MATCHES "NEEDED[^\n]*\\[libquorvel-4-0\\.so\\.${SOVERSION}\\]")
      message(FATAL_ERROR "the consumer does not depend on libquorvel-4-0.so.${SOVERSION}")
    endif()
  endif()
  set(ENV{LD_LIBRARY_PATH} "${PREFIX}/${LIBDIR}")
  run("${build_dir}/consumer")

elseif(MODE STREQUAL "add_subdirectory")
  build_and_run("${here}/add_subdirectory" "${WORK_DIR}/add_subdirectory"
    "-DQUORVEL_SOURCE_DIR=${SOURCE_DIR}")
  # Embedded, the project generates no install rules: installing the consumer installs nothing.
  set(stage "${WORK_DIR}/add_subdirectory-install")
  file(REMOVE_RECURSE "${stage}")
  run("${CMAKE_COMMAND}" --install "${WORK_DIR}/add_subdirectory" --prefix "${stage}"
    --config "${CONFIG}")
  file(GLOB_RECURSE installed "${stage}/*")
  if(installed)
    message(FATAL_ERROR "embedded, the project installed: ${installed}")
  endif()

else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
message(STATUS "${MODE}: passed")

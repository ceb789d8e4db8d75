# Drives one packaging check; CTest runs one per MODE:
#   install          installs the build tree into PREFIX and checks the installed layout;
#   find_package     builds and runs find_package/ against PREFIX;
#   pkg_config       compiles consumer.cpp with the flags pkg-config gives for PREFIX and runs it;
#   negotiate        builds negotiate_example.c, the negotiation library's documented example, as
#                    C99 with the flags pkg-config gives (cc -std=c99 -Wall -Wextra -pedantic)
#                    and through the CMake package (negotiate_find_package/), and runs both:
#                    each must print "en_US language";
#   add_subdirectory builds and runs embedded/ with the library's source tree embedded, installs
#   fetchcontent     it with the embedding project's `cmake --install` and runs the installed
#                    program.
# SHARED says which form the library under test has (ON: shared, OFF: static); each consumer
# must then depend on the shared library or hold the static one.
#
# cmake -DMODE=... -DSOURCE_DIR=... -DBINARY_DIR=... -DWORK_DIR=... [-DPREFIX=...] -DSHARED=...
#       -DCXX_COMPILER=... -DGENERATOR=... [-DCONFIG=...] [-DCXX_FLAGS=...] [-DLINKER_FLAGS=...]
#       [-DPKG_CONFIG=...] [-DREADELF=...] [-DLIBDIR=...] [-DBINDIR=...] [-DC_COMPILER=...]
#       -DVERSION=... -DSOVERSION=... -P run_consumer.cmake
# LIBDIR and BINDIR are the install tree's library and program directories below the prefix
# (lib, lib64, lib/<multiarch>; bin).
cmake_minimum_required(VERSION 3.22...3.25)

foreach(var MODE SOURCE_DIR BINARY_DIR WORK_DIR SHARED CXX_COMPILER GENERATOR VERSION SOVERSION)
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
if(NOT BINDIR)
  set(BINDIR bin)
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

# Checks that `program` loads the shared library, or holds the static one and loads none.
function(check_linking program)
  if(NOT READELF)
    return()
  endif()
  execute_process(COMMAND "${READELF}" -d "${program}" OUTPUT_VARIABLE dynamic)
  set(needed "NEEDED[^\n]*\\[libquorvel-4-0\\.so\\.${SOVERSION}\\]")
  if(SHARED AND NOT dynamic MATCHES "${needed}")
    message(FATAL_ERROR "${program} does not depend on libquorvel-4-0.so.${SOVERSION}")
  elseif(NOT SHARED AND dynamic MATCHES "libquorvel")
    message(FATAL_ERROR "${program} depends on a shared libquorvel, not the static library")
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
  check_linking("${program}")
  run("${program}")
  set(consumer_program "${program}" PARENT_SCOPE)
endfunction()

# Runs the negotiation example and stops unless it printed its answer.
function(expect_example program)
  execute_process(COMMAND "${program}" RESULT_VARIABLE status OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "en_US language\n")
    message(FATAL_ERROR "${program} printed \"${out}\" (exit ${status}), expected "
      "\"en_US language\"")
  endif()
endfunction()

# The files of the shared libraries that a program needs to start, below the prefix: the
# library and the negotiation library (whose SONAME version is its own).
set(runtime_files ${LIBDIR}/libquorvel-4-0.so.${SOVERSION} ${LIBDIR}/libquorvel-4-0.so.${VERSION}
  ${LIBDIR}/libquorvel-negotiate.so.1 ${LIBDIR}/libquorvel-negotiate.so.${VERSION})

if(MODE MATCHES "^(install|find_package|pkg_config|negotiate)$" AND NOT PREFIX)
  message(FATAL_ERROR "run_consumer.cmake needs -DPREFIX=... for ${MODE}")
endif()

if(MODE STREQUAL "install")
  file(REMOVE_RECURSE "${PREFIX}")
  run("${CMAKE_COMMAND}" --install "${BINARY_DIR}" --prefix "${PREFIX}" ${install_config})
  if(SHARED)
    set(library_files ${LIBDIR}/libquorvel-4-0.so ${LIBDIR}/libquorvel-negotiate.so
      ${runtime_files})
  else()
    set(library_files ${LIBDIR}/libquorvel-4-0.a ${LIBDIR}/libquorvel-negotiate.a)
  endif()
  foreach(file
      include/quorvelw400.h include/quorvel400.h include/quorvel_export.h
      include/quorvel_negotiate.h include/quorvel_negotiate.hpp ${library_files}
      ${LIBDIR}/cmake/quorvel/quorvelConfig.cmake
      ${LIBDIR}/cmake/quorvel/quorvelConfigVersion.cmake
      ${LIBDIR}/cmake/quorvel/quorvelTargets.cmake ${LIBDIR}/pkgconfig/quorvel-4-0.pc
      ${LIBDIR}/pkgconfig/quorvel-negotiate.pc)
    if(NOT EXISTS "${PREFIX}/${file}")
      message(FATAL_ERROR "the install tree lacks ${file}")
    endif()
  endforeach()
  # One form only: a static build installs no shared library, a shared one no archive.
  file(GLOB shared_files "${PREFIX}/${LIBDIR}/*.so*")
  if(shared_files AND NOT SHARED)
    message(FATAL_ERROR "the static build installed a shared library: ${shared_files}")
  endif()
  file(GLOB archives "${PREFIX}/${LIBDIR}/*.a")
  if(archives AND SHARED)
    message(FATAL_ERROR "the shared build installed an archive: ${archives}")
  endif()
  # Nothing of the library's inside lands in the public include directory.
  file(GLOB headers RELATIVE "${PREFIX}/include" "${PREFIX}/include/*")
  list(SORT headers)
  if(NOT headers STREQUAL
     "quorvel400.h;quorvel_export.h;quorvel_negotiate.h;quorvel_negotiate.hpp;quorvelw400.h")
    message(FATAL_ERROR "unexpected public headers: ${headers}")
  endif()
  if(READELF AND SHARED)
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
  # The tree's own directories and the library (and the static form's definition), and nothing
  # else: no other library, no directory of the system's.
  get_filename_component(include_dir "${PREFIX}/include" REALPATH)
  get_filename_component(library_dir "${PREFIX}/${LIBDIR}" REALPATH)
  if(NOT "-lquorvel-4-0" IN_LIST flags)
    message(FATAL_ERROR "pkg-config --libs quorvel-4-0 lacks -lquorvel-4-0: ${flags}")
  endif()
  set(definitions)
  if(NOT SHARED)
    set(definitions -DQUORVEL_STATIC)
  endif()
  foreach(flag IN LISTS flags)
    if(flag IN_LIST definitions)
      continue()
    elseif(flag MATCHES "^-I(.+)$")
      get_filename_component(named "${CMAKE_MATCH_1}" REALPATH)
      set(expected "${include_dir}")
    elseif(flag MATCHES "^-L(.+)$")
      get_filename_component(named "${CMAKE_MATCH_1}" REALPATH)
      set(expected "${library_dir}")
    elseif(NOT flag STREQUAL "-lquorvel-4-0")
      message(FATAL_ERROR "pkg-config gives ${flag}, which the library does not need")
    endif()
    if(flag MATCHES "^-[IL]" AND NOT named STREQUAL expected)
      message(FATAL_ERROR "pkg-config gives ${flag}, not the tree's own ${expected}")
    endif()
  endforeach()
  separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
  separate_arguments(linker_flags UNIX_COMMAND "${LINKER_FLAGS}")
  set(build_dir "${WORK_DIR}/pkg_config")
  file(REMOVE_RECURSE "${build_dir}")
  file(MAKE_DIRECTORY "${build_dir}")
  # The way the README tells a user to build: c++ -std=c++17 app.cpp $(pkg-config ...).
  run("${CXX_COMPILER}" -std=c++17 ${cxx_flags} "${here}/consumer.cpp" -o "${build_dir}/consumer"
    ${flags} ${linker_flags})
  check_linking("${build_dir}/consumer")
  set(ENV{LD_LIBRARY_PATH} "${PREFIX}/${LIBDIR}")
  run("${build_dir}/consumer")

elseif(MODE STREQUAL "negotiate")
  if(NOT PKG_CONFIG OR NOT C_COMPILER)
    message(FATAL_ERROR "this check needs pkg-config and a C compiler")
  endif()
  set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/${LIBDIR}/pkgconfig")
  unset(ENV{PKG_CONFIG_PATH})
  # A static library of C++ needs the C++ runtime, so a C program links it with the C++
  # compiler, and pkg-config --static adds the library it is built on.
  set(static)
  if(NOT SHARED)
    set(static --static)
  endif()
  foreach(part cflags libs)
    execute_process(COMMAND "${PKG_CONFIG}" ${static} --${part} quorvel-negotiate
      OUTPUT_VARIABLE ${part} OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "pkg-config --${part} quorvel-negotiate failed")
    endif()
    separate_arguments(${part} UNIX_COMMAND "${${part}}")
  endforeach()
  separate_arguments(linker_flags UNIX_COMMAND "${LINKER_FLAGS}")
  # The installed library finds libquorvel-4-0 beside it through its run path ($ORIGIN). A tree
  # installed without run paths (CMAKE_SKIP_INSTALL_RPATH, as the Debian build does) outside the
  # system's directories leaves the linker to be told where that library is, as for any library
  # there that needs another.
  if(SHARED AND READELF)
    execute_process(COMMAND "${READELF}" -d "${PREFIX}/${LIBDIR}/libquorvel-negotiate.so"
      OUTPUT_VARIABLE dynamic)
    if(NOT dynamic MATCHES "RUNPATH")
      list(APPEND linker_flags "-Wl,-rpath-link,${PREFIX}/${LIBDIR}")
    endif()
  endif()
  set(build_dir "${WORK_DIR}/negotiate")
  file(REMOVE_RECURSE "${build_dir}")
  file(MAKE_DIRECTORY "${build_dir}")
  set(c_build "${C_COMPILER}" -std=c99 -Wall -Wextra -pedantic -Werror ${cflags})
  if(SHARED)
    run(${c_build} "${here}/negotiate_example.c" -o "${build_dir}/example" ${libs}
      ${linker_flags})
  else()
    run(${c_build} -c "${here}/negotiate_example.c" -o "${build_dir}/example.o")
    run("${CXX_COMPILER}" "${build_dir}/example.o" -o "${build_dir}/example" ${libs}
      ${linker_flags})
  endif()
  set(ENV{LD_LIBRARY_PATH} "${PREFIX}/${LIBDIR}")
  expect_example("${build_dir}/example")

  set(project_build "${WORK_DIR}/negotiate_find_package")
  file(REMOVE_RECURSE "${project_build}")
  run("${CMAKE_COMMAND}" -S "${here}/negotiate_find_package" -B "${project_build}"
    -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    "-DCMAKE_BUILD_TYPE=${CONFIG}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    "-DCMAKE_PREFIX_PATH=${PREFIX}")
  run("${CMAKE_COMMAND}" --build "${project_build}" --config "${CONFIG}")
  find_program(program consumer PATHS "${project_build}" "${project_build}/${CONFIG}"
    NO_DEFAULT_PATH NO_CACHE)
  expect_example("${program}")

elseif(MODE MATCHES "^(add_subdirectory|fetchcontent)$")
  set(build_dir "${WORK_DIR}/${MODE}")
  build_and_run("${here}/embedded" "${build_dir}" "-DQUORVEL_SOURCE_DIR=${SOURCE_DIR}"
    "-DQUORVEL_EMBED=${MODE}" "-DQUORVEL_BUILD_SHARED=${SHARED}" "-DCMAKE_INSTALL_LIBDIR=${LIBDIR}"
    "-DCMAKE_INSTALL_BINDIR=${BINDIR}")
  # Embedded, the project installs what the embedding project's program needs to start, the
  # shared library, and nothing to build against: no headers, link library or packages.
  set(stage "${WORK_DIR}/${MODE}-install")
  file(REMOVE_RECURSE "${stage}")
  run("${CMAKE_COMMAND}" --install "${build_dir}" --prefix "${stage}" --config "${CONFIG}")
  set(expected ${BINDIR}/consumer)
  if(SHARED)
    list(APPEND expected ${runtime_files})
  endif()
  list(SORT expected)
  file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${stage}" "${stage}/*")
  list(SORT installed)
  if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "embedded, the install holds '${installed}', expected '${expected}'")
  endif()
  # The installed program starts on the installed library, not on the build tree's or the
  # system's: the loader's trace names the library it found.
  set(installed_program "${stage}/${BINDIR}/consumer")
  run("${installed_program}")
  if(SHARED)
    set(ENV{LD_TRACE_LOADED_OBJECTS} 1)
    execute_process(COMMAND "${installed_program}" OUTPUT_VARIABLE trace RESULT_VARIABLE status)
    unset(ENV{LD_TRACE_LOADED_OBJECTS})
    string(REGEX MATCH "libquorvel-4-0\\.so\\.${SOVERSION} => [^ ]*" found "${trace}")
    get_filename_component(stage_lib "${stage}/${LIBDIR}" REALPATH)
    string(REPLACE "libquorvel-4-0.so.${SOVERSION} => " "" found_file "${found}")
    get_filename_component(found_dir "${found_file}" DIRECTORY)
    get_filename_component(found_dir "${found_dir}" REALPATH)
    if(NOT status EQUAL 0 OR NOT found_dir STREQUAL stage_lib)
      message(FATAL_ERROR "the installed program loads '${found_file}', not the library "
        "installed in ${stage_lib}:\n${trace}")
    endif()
  endif()

else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
message(STATUS "${MODE}: passed")

# Writes the pkg-config file into the install tree. Included at install time by an install(CODE)
# rule of the top-level CMakeLists.txt, since only then is the prefix known (`cmake --install
# --prefix`, CPack's staging directory), and the prefix decides how the file names its
# directories:
#   - installed into /usr, the system's own prefix, it names them as they are
#     (prefix=/usr); pkg-config knows them as the system's and leaves them off the command line,
#     where a -L/usr/lib/... would otherwise come before a user's own -L for other libraries;
#   - anywhere else, it finds its prefix from its own location (${pcfiledir}), so that the tree
#     stays valid wherever it is moved.
# Expects QUORVEL_PC_NAME (the package: quorvel-4-0, quorvel-negotiate), QUORVEL_PC_TEMPLATE,
# QUORVEL_PC_BUILD_DIR, QUORVEL_PC_LIBDIR, QUORVEL_PC_INCLUDEDIR
# (CMAKE_INSTALL_LIBDIR and CMAKE_INSTALL_INCLUDEDIR of the build), QUORVEL_PC_DEFINITIONS (the
# -D flags a static library's users need) and PROJECT_VERSION.

if(IS_ABSOLUTE "${QUORVEL_PC_LIBDIR}")
  set(pc_dir "${QUORVEL_PC_LIBDIR}/pkgconfig")
else()
  set(pc_dir "${CMAKE_INSTALL_PREFIX}/${QUORVEL_PC_LIBDIR}/pkgconfig")
endif()
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(QUORVEL_PC_PREFIX /usr)
elseif(IS_ABSOLUTE "${QUORVEL_PC_LIBDIR}")
  # Directories given as absolute paths stay as they are, and then so does the prefix.
  set(QUORVEL_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH up "/prefix/${QUORVEL_PC_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" up "${up}")
  set(QUORVEL_PC_PREFIX "\${pcfiledir}/${up}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(NOT IS_ABSOLUTE "${QUORVEL_PC_${dir}}")
    set(QUORVEL_PC_${dir} "\${prefix}/${QUORVEL_PC_${dir}}")
  endif()
endforeach()
configure_file("${QUORVEL_PC_TEMPLATE}" "${QUORVEL_PC_BUILD_DIR}/${QUORVEL_PC_NAME}.pc" @ONLY)
file(INSTALL "${QUORVEL_PC_BUILD_DIR}/${QUORVEL_PC_NAME}.pc" DESTINATION "${pc_dir}")

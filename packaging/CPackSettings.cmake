# CPack: the Debian packages zarvelon and zarvelon-dev on Linux, a zip of the
# one folder on Windows (the installer is made by makensis from
# windows/zarvelon.nsi, see PackageTests.cmake).
set(CPACK_PACKAGE_NAME zarvelon)
set(CPACK_PACKAGE_VENDOR "Zarvelon developers")
set(CPACK_PACKAGE_CONTACT "Zarvelon developers <developers@zarvelon.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime dev)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(zv_arch win64)
  else()
    set(zv_arch win32)
  endif()
  set(CPACK_PACKAGE_FILE_NAME zarvelon-${PROJECT_VERSION}-${zv_arch})
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME zarvelon)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION video)
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME zarvelon-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "zarvelon (= ${PROJECT_VERSION}), libc6-dev | libc-dev")
  set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
"source layer of an MPEG-2 transport-stream analyser
The libraries that get a transport stream from a receiving device into an
analyser and let the user say what is to be received: the helper library
with its tune dialogs, satellite database, DiSEqC positioner, channel plans
and scans, and the source plug-ins for DVB-S, DVB-T/C, ATSC, QAM and ISDB-T
front ends, FireWire D-VHS decks and network streams, with simulated devices.
The reference host zarvelon-host streams from any of them into a file.")
  set(CPACK_COMPONENT_DEV_DESCRIPTION
"development files of the Zarvelon source layer
The public headers (the shared records, the helper library's exports and the
plug-in contract), a CMake package for find_package(Zarvelon) and a
pkg-config file, for building hosts and source plug-ins.")
endif()

include(CPack)

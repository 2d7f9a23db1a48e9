# The Debian package (./dev deb, CPack): the host, its libraries and the package in
# /usr/lib/zorv, /usr/bin/zorv linking to the host, the shipped tables and translations
# in /usr/share/zorv. Nobody writes there: the first run of the installed host gives each
# user a package folder of his own ($XDG_DATA_HOME/zorv) with copies of the tables.
#
# These rules are the "system" component, left out of a plain cmake --install (what
# ./dev install runs, the layout of cmake/Install.cmake); CPack installs that component
# alone.
set(zorv_system_lib lib/zorv)
set(zorv_system_share share/zorv)
foreach(target zorv_rtl zorv_vcl zorv_db zorv_toolsapi zorv_ws_headless zorv_ws_headless_db zorv_host zorv_commands zorv
               ZORVIDEx_1)
  if(TARGET ${target})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      install(TARGETS ${target} LIBRARY DESTINATION ${zorv_system_lib} COMPONENT system EXCLUDE_FROM_ALL
                                RUNTIME DESTINATION ${zorv_system_lib} COMPONENT system EXCLUDE_FROM_ALL)
    endif()
  endif()
endforeach()
file(GLOB zorv_system_tables ${PROJECT_SOURCE_DIR}/package/data/*.xml)
install(FILES ${zorv_system_tables} DESTINATION ${zorv_system_share} COMPONENT system EXCLUDE_FROM_ALL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/package/data/translations/ DESTINATION ${zorv_system_share}/translations
        COMPONENT system EXCLUDE_FROM_ALL FILES_MATCHING PATTERN "*.po")
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(CREATE_LINK ../${zorv_system_lib}/zorv \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/zorv\" SYMBOLIC)"
  COMPONENT system EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorv)
set(CPACK_PACKAGE_VERSION 1.2.0)
set(CPACK_PACKAGE_VENDOR "zorv developers")
set(CPACK_PACKAGE_CONTACT "zorv developers <zorv@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ZORVIDExperts 1.2 plug-in and zorv, the IDE host that runs it over Delphi projects")
set(CPACK_PACKAGE_DESCRIPTION
    "zorv plays a Delphi-6-style IDE on Linux, with the ZORVIDExperts 1.2 plug-in: it closes datasets left open at
design time, renames components to a naming standard, keeps a snippet library and translates the plug-in's
texts, over real projects (.dpr, .pas, .dfm).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};zorv;system;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The run-time libraries it links, found by dpkg-shlibdeps; the host's own libraries are
# private ones, found in the build's out/ folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${ZORV_OUTPUT_DIR})
include(CPack)

# ./dev install (cmake --install BUILD --prefix PREFIX): the host, its libraries, the
# package and its table files in PREFIX/lib/zorv, as they sit in the build's out/ folder,
# so the host finds the package beside itself; PREFIX/bin/zorv links to the host.
set(zorv_install_dir lib/zorv)
foreach(target zorv_rtl zorv_vcl zorv_db zorv_toolsapi zorv_ws_headless zorv_ws_headless_db zorv_host zorv_commands zorv ZORVIDEx_1)
  if(TARGET ${target})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      install(TARGETS ${target} LIBRARY DESTINATION ${zorv_install_dir} RUNTIME DESTINATION ${zorv_install_dir})
    endif()
  endif()
endforeach()

# The table files hold the user's settings, names, snippets and texts. An install over an
# earlier one replaces a table only when it is as that install shipped it (a copy of each
# shipped table is kept in .shipped/); a table the user changed is kept, and the new
# shipped one put beside it as NAME.new.
file(GLOB zorv_tables ${PROJECT_SOURCE_DIR}/package/data/*.xml)
foreach(table ${zorv_tables})
  get_filename_component(name ${table} NAME)
  install(CODE "
    set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${zorv_install_dir}\")
    set(dest \"\${dir}/${name}\")
    set(shipped \"\${dir}/.shipped/${name}\")
    set(replace TRUE)
    if(EXISTS \"\${dest}\")
      file(SHA256 \"\${dest}\" now)
      set(before \"\")
      if(EXISTS \"\${shipped}\")
        file(SHA256 \"\${shipped}\" before)
      endif()
      if(NOT now STREQUAL before)
        set(replace FALSE)
      endif()
    endif()
    if(replace)
      file(INSTALL \"${table}\" DESTINATION \"\${dir}\")
    else()
      message(STATUS \"Kept your changed \${dest}; the shipped table is \${dest}.new\")
      file(COPY_FILE \"${table}\" \"\${dest}.new\")
    endif()
    file(MAKE_DIRECTORY \"\${dir}/.shipped\")
    file(COPY_FILE \"${table}\" \"\${shipped}\")")
endforeach()

# The shipped translations of the string table, for zorv strings import.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/package/data/translations/ DESTINATION ${zorv_install_dir}/translations
        FILES_MATCHING PATTERN "*.po")

if(TARGET zorv)
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(CREATE_LINK ../${zorv_install_dir}/zorv \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/zorv\" SYMBOLIC)
    message(STATUS \"Linked: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/zorv\")")
endif()

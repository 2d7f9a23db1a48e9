# ./dev install (cmake --install BUILD --prefix PREFIX): the host, its libraries, the
# package and its table files in PREFIX/lib/zorv, as they sit in the build's out/ folder,
# so the host finds the package beside itself; PREFIX/bin/zorv links to the host.
#
# Every file is installed whole or not at all: each is first written into
# PREFIX/lib/zorv/.zorv-install (the same file system) and then renamed over the old one,
# so an install killed at any moment leaves each file as the earlier install or this one
# gave it, never a part of it. The next install removes what a killed one left there.
set(zorv_install_dir lib/zorv)
set(zorv_staging_dir ${zorv_install_dir}/.zorv-install)
install(CODE "file(REMOVE_RECURSE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${zorv_staging_dir}\")")

# The Qt widgetset, the IDE window and the Qt module, where Qt was found: zorv loads them only for windows.
foreach(target zorv_rtl zorv_vcl zorv_db zorv_toolsapi zorv_ws_headless zorv_ws_headless_db zorv_host zorv_commands zorv ZORVIDEx_1
               zorv_ws_qt zorv_ws_qt_db zorv_gui zorv_qt)
  if(TARGET ${target})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      install(TARGETS ${target} LIBRARY DESTINATION ${zorv_staging_dir} RUNTIME DESTINATION ${zorv_staging_dir})
    endif()
  endif()
endforeach()

# The shipped translations of the string table, for zorv strings import.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/package/data/translations/ DESTINATION ${zorv_staging_dir}/translations
        FILES_MATCHING PATTERN "*.po")

# What was staged, renamed into its place.
install(CODE "
  set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${zorv_install_dir}\")
  set(staging \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${zorv_staging_dir}\")
  file(GLOB_RECURSE staged RELATIVE \"\${staging}\" \"\${staging}/*\")
  foreach(file \${staged})
    get_filename_component(folder \"\${dir}/\${file}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${folder}\")
    file(RENAME \"\${staging}/\${file}\" \"\${dir}/\${file}\")
  endforeach()
  list(LENGTH staged count)
  message(STATUS \"Put in place, each whole: \${count} files in \${dir}\")")

# The table files hold the user's settings, names, snippets and texts. An install over an
# earlier one replaces a table only when it is as that install or this one shipped it (a
# copy of each shipped table is kept in .shipped/); a table the user changed is kept, and
# the new shipped one put beside it as NAME.new. A table that is not whole (a part of one, without
# the closing DATAPACKET tag every table ends with) is no change of the user's: it is kept
# as NAME.unreadable and replaced.
install(CODE "
  function(zorv_install_copy from to)
    get_filename_component(name \"\${to}\" NAME)
    set(staging \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${zorv_staging_dir}\")
    file(MAKE_DIRECTORY \"\${staging}\")
    file(COPY_FILE \"\${from}\" \"\${staging}/\${name}\")
    file(RENAME \"\${staging}/\${name}\" \"\${to}\")
  endfunction()
  function(zorv_table_is_whole file result)
    file(READ \"\${file}\" bytes)
    string(FIND \"\${bytes}\" \"</DATAPACKET>\" end REVERSE)
    if(end LESS 0)
      set(\${result} FALSE PARENT_SCOPE)
    else()
      set(\${result} TRUE PARENT_SCOPE)
    endif()
  endfunction()")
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
      zorv_table_is_whole(\"\${dest}\" whole)
      if(NOT whole)
        message(STATUS \"Replaced \${dest}, which was not a whole table; it is kept as \${dest}.unreadable\")
        zorv_install_copy(\"\${dest}\" \"\${dest}.unreadable\")
      else()
        # The table as this install ships it is no change of the user's either: an
        # install killed after putting a table in place but before keeping its copy in
        # .shipped/ leaves exactly that.
        file(SHA256 \"${table}\" incoming)
        if(NOT now STREQUAL before AND NOT now STREQUAL incoming)
          set(replace FALSE)
        endif()
      endif()
    endif()
    file(MAKE_DIRECTORY \"\${dir}\")
    if(replace)
      zorv_install_copy(\"${table}\" \"\${dest}\")
    else()
      message(STATUS \"Kept your changed \${dest}; the shipped table is \${dest}.new\")
      zorv_install_copy(\"${table}\" \"\${dest}.new\")
    endif()
    file(MAKE_DIRECTORY \"\${dir}/.shipped\")
    zorv_install_copy(\"${table}\" \"\${shipped}\")")
endforeach()

install(CODE "file(REMOVE_RECURSE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${zorv_staging_dir}\")")

if(TARGET zorv)
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(REMOVE \"\${bin}/.zorv.link\")
    file(CREATE_LINK ../${zorv_install_dir}/zorv \"\${bin}/.zorv.link\" SYMBOLIC)
    file(RENAME \"\${bin}/.zorv.link\" \"\${bin}/zorv\")
    message(STATUS \"Linked: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/zorv\")")
endif()

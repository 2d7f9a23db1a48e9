# Form resources: each text .dfm beside a unit is compiled into the library that holds
# the unit. For every form file a generated .cpp carries its bytes and registers them,
# at library load, under the class name of the file's top object (FindFormResource).
#
#   zorv_form_resources(<target> <folder>)   every <folder>/**/*.dfm goes into <target>

set(ZORV_EMBED_DFM_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedDfm.cmake)

function(zorv_form_resources target folder)
  file(GLOB_RECURSE forms CONFIGURE_DEPENDS ${folder}/*.dfm)
  foreach(form ${forms})
    file(RELATIVE_PATH rel ${folder} ${form})
    string(MAKE_C_IDENTIFIER "${rel}" id)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/form_resources/${id}.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${form} -DOUTPUT=${out} -P ${ZORV_EMBED_DFM_SCRIPT}
      DEPENDS ${form} ${ZORV_EMBED_DFM_SCRIPT}
      COMMENT "Form resource ${rel}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out})
  endforeach()
endfunction()

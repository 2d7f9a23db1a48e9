# The platform's stamp: a hash over the public headers of the platform's layers (each
# header's path and contents), the same in the host and in every package built from the
# same sources, another one as soon as a header changes. A package built against other
# headers would run its start-up code against classes laid out otherwise, so the host's
# loader refuses a package whose stamp is not its own before it opens the file.
#
# A package carries the stamp in a section of its own (.zorv.platform), which the loader
# reads from the file's section headers without running any of it.
set(zorv_platform_layers rtl vcl db toolsapi)
set(zorv_platform_globs)
foreach(layer ${zorv_platform_layers})
  list(APPEND zorv_platform_globs ${PROJECT_SOURCE_DIR}/platform/${layer}/*.h)
endforeach()
# A header added or removed changes the stamp (CONFIGURE_DEPENDS), and so does a header
# edited (CMAKE_CONFIGURE_DEPENDS): either runs the configuration again.
file(GLOB zorv_platform_headers CONFIGURE_DEPENDS ${zorv_platform_globs})
list(SORT zorv_platform_headers)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zorv_platform_headers})
set(zorv_platform_digests "")
foreach(header ${zorv_platform_headers})
  file(SHA256 ${header} digest)
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${header})
  string(APPEND zorv_platform_digests "${name} ${digest}\n")
endforeach()
string(SHA256 ZORV_PLATFORM_STAMP "${zorv_platform_digests}")

set(ZORV_PLATFORM_STAMP_SOURCE ${CMAKE_BINARY_DIR}/generated/platform_stamp.cpp)
configure_file(${CMAKE_CURRENT_LIST_DIR}/platform_stamp.cpp.in ${ZORV_PLATFORM_STAMP_SOURCE} @ONLY)

# Gives a package (a MODULE library the host loads) the platform's stamp.
function(zorv_platform_stamp target)
  target_sources(${target} PRIVATE ${ZORV_PLATFORM_STAMP_SOURCE})
endfunction()

# cmake -DINPUT=Unit.dfm -DOUTPUT=unit_dfm.cpp -P EmbedDfm.cmake
# Writes a .cpp holding the form file's bytes (as they are: any encoding) that registers
# them as a form resource when its library is loaded and removes them when it unloads.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
# 16 bytes a line
string(REPEAT "[0-9a-f][0-9a-f]" 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
math(EXPR size "${digits} / 2")
get_filename_component(name ${INPUT} NAME)
file(WRITE ${OUTPUT}.tmp
"// Generated from ${name}; do not edit.
#include \"vcl/form_resources.h\"

namespace {

const char kBytes[] = {
    ${bytes}'\\0'};
const TFormResourceRegistration kRegistration(std::string_view(kBytes, ${size}));

}  // namespace
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)

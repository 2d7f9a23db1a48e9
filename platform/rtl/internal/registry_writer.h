// Writes a .reg file's content back as the file's bytes.
#pragma once

#ifndef ZORV_INSIDE_RTL
#error "rtl/internal headers are the rtl layer's own: use its public headers"
#endif

#include <string>

#include "rtl/internal/registry_model.h"

namespace regfile {

// The file in the document's version, encoding and line ends. Lines of keys and values
// that did not change are written as they were read, unless regenerate asks for every
// line anew. Raises ERegistryException for a text a REGEDIT4 file's code page cannot hold.
std::string SerializeRegistryFile(const Document& doc, bool regenerate);

}  // namespace regfile

// Reads a .reg file's bytes into its content (see rtl/registry.h for the format).
#pragma once

#ifndef ZORV_INSIDE_RTL
#error "rtl/internal headers are the rtl layer's own: use its public headers"
#endif

#include <string>

#include "rtl/internal/registry_model.h"

namespace regfile {

// The file's keys and values with the lines they came from, its version, encoding and
// line ends. A damaged file raises ERegistryException naming fileName and the line.
Document ParseRegistryFile(const std::string& bytes, const std::string& fileName);

}  // namespace regfile

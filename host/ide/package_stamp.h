// The platform stamp a package file carries: the contents of its .zorv.platform section
// (cmake/PlatformStamp.cmake), read from the file's section headers without loading it,
// so a package built against another platform is refused before any of its code runs.
//
// Only what the machine's own loader could open is read: a 64-bit ELF file in the
// machine's byte order. Whatever the file holds (truncated, not ELF, offsets beyond its
// end), the answer is a reason, never a read outside what was read from the file.
#pragma once

#include <string>

namespace zorv {

// The name of the section that holds a package's platform stamp.
inline constexpr const char* kPlatformStampSection = ".zorv.platform";

struct TPackageStamp {
  // Why the file cannot be a shared library of this machine ("it is not …", "the file is
  // damaged: …"); empty when its section headers could be read.
  std::string Failure;
  // Whether it has the stamp's section, and the stamp (its trailing NULs left out).
  bool Present = false;
  std::string Value;
};

TPackageStamp ReadPackageStamp(const std::string& path);

}  // namespace zorv

// Fuzzes the .reg reader and writer: any bytes either raise ERegistryException or read
// into a registry whose written form reads back to the same registry.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rtl/exceptions.h"
#include "rtl/registry.h"
#include "rtl/text.h"

namespace {

// A written file's text as UTF-8, whichever encoding the writer chose for it: a file that
// lost its only non-ASCII lines may be written in another encoding than its source was.
std::string AsUtf8(const std::string& written) {
  if (written.starts_with("\xFF\xFE")) return Utf16LEToUtf8(written.substr(2));
  return IsValidUtf8(written) ? written : Win1252ToUtf8(written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string regenerated, kept;
  try {
    regenerated = ReformatRegistryFile(bytes, "input.reg", true);
    kept = ReformatRegistryFile(bytes, "input.reg", false);
  } catch (const ERegistryException&) {
    return 0;  // a damaged file is reported, never read half
  }
  // What the writer produced must read back, whole and unchanged.
  if (ReformatRegistryFile(regenerated, "regenerated.reg", true) != regenerated) std::abort();
  if (AsUtf8(ReformatRegistryFile(kept, "kept.reg", true)) != AsUtf8(regenerated)) std::abort();
  return 0;
}

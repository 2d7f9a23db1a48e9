// Fuzzes the .reg reader and writer: any bytes either raise ERegistryException or read
// into a registry whose written form reads back to the same registry.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rtl/exceptions.h"
#include "rtl/registry.h"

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
  if (ReformatRegistryFile(kept, "kept.reg", true) != regenerated) std::abort();
  return 0;
}

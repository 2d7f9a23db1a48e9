// A small package for the loader's tests, built once per variant: the variant's macro
// leaves out one entry point or makes one of them fail (raising an error of its own, or
// the driving session's error as a scripted user's impossible gesture does). TestPackage_Calls tells a test
// how often each entry point ran.
#include <string>

#include "rtl/exceptions.h"
#include "vcl/widgetset.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int gInitialize = 0;
int gFinalize = 0;
int gRegister = 0;
}  // namespace

EXPORT int TestPackage_Calls(const char* entry) {
  const std::string name = entry;
  if (name == "Initialize") return gInitialize;
  if (name == "Finalize") return gFinalize;
  if (name == "Register") return gRegister;
  return -1;
}

EXPORT const char* PackageDescription() { return "Loader test package"; }

#ifndef TESTPKG_NO_INITIALIZE
EXPORT void Initialize() {
  ++gInitialize;
#ifdef TESTPKG_THROWS_INITIALIZE
  throw EInvalidOperation("Start step failed");
#endif
#ifdef TESTPKG_SESSION_FAILS_INITIALIZE
  throw ESessionError("Click: no control");
#endif
}
#endif

#ifndef TESTPKG_NO_FINALIZE
EXPORT void Finalize() {
  ++gFinalize;
#ifdef TESTPKG_THROWS_FINALIZE
  throw EAssertionFailed("Nothing to finalize", "U_Test", 7);
#endif
#ifdef TESTPKG_SESSION_FAILS_FINALIZE
  throw ESessionError("Click: no control");
#endif
}
#endif

#ifndef TESTPKG_NO_REGISTER
EXPORT void Register() {
  ++gRegister;
#ifdef TESTPKG_THROWS_REGISTER
  throw EAssertionFailed("IOTAServices not available", "U_Test", 63);
#endif
#ifdef TESTPKG_SESSION_FAILS_REGISTER
  throw ESessionError("Click: no control");
#endif
}
#endif

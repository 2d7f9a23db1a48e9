/*
 * Builds the assertion and abort exceptions and reports the exception being handled, through the
 * application's hook when one is set, otherwise to standard error.
 */
#include "rtl/exceptions.h"

#include <cstdio>

EAssertionFailed::EAssertionFailed(std::string message, std::string unit, int line)
    : Exception(message + " (" + unit + ", line " + std::to_string(line) + ")"),
      fAssertMessage(std::move(message)), fUnit(std::move(unit)), fLine(line) {}

void Assert(bool condition, const std::string& message, const std::string& unit, int line) {
  if (!condition) throw EAssertionFailed(message.empty() ? "Assertion failed" : message, unit, line);
}

void Abort() { throw EAbort("Operation aborted"); }

void (*ApplicationHandleException)(TObject* sender) = nullptr;

void HandleExceptionInApplication(TObject* sender) {
  if (ApplicationHandleException) return ApplicationHandleException(sender);
  try {
    // Rethrows the active exception so the handlers below can sort it by type; with none active,
    // this terminates the process.
    throw;
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
  }
}

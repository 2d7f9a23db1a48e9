// The exception family of the run-time library: every failure the platform or the
// package raises is an Exception (or a descendant) carrying its message text.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::string message) : fMessage(std::move(message)) {}
  const std::string& Message() const { return fMessage; }
  void SetMessage(std::string message) { fMessage = std::move(message); }
  // The platform class name of the exception ("EConvertError" ...), for reports.
  virtual const char* ClassName() const { return "Exception"; }
  const char* what() const noexcept override { return fMessage.c_str(); }

private:
  std::string fMessage;
};

#define RTL_EXCEPTION(Name, Parent)                                   \
  class Name : public Parent {                                        \
  public:                                                             \
    using Parent::Parent;                                             \
    const char* ClassName() const override { return #Name; }          \
  };

RTL_EXCEPTION(EConvertError, Exception)
RTL_EXCEPTION(EIntfCastError, Exception)
RTL_EXCEPTION(EInvalidCast, Exception)
RTL_EXCEPTION(EVariantError, Exception)
RTL_EXCEPTION(EPropertyError, Exception)
RTL_EXCEPTION(EClassNotFound, Exception)
RTL_EXCEPTION(EComponentError, Exception)
RTL_EXCEPTION(EStringListError, Exception)
RTL_EXCEPTION(EListError, Exception)
RTL_EXCEPTION(EDatabaseError, Exception)
RTL_EXCEPTION(EOSError, Exception)
RTL_EXCEPTION(EInOutError, Exception)
RTL_EXCEPTION(EFilerError, Exception)
RTL_EXCEPTION(EReadError, EFilerError)
RTL_EXCEPTION(EStreamError, Exception)
RTL_EXCEPTION(EFileStreamError, EStreamError)
RTL_EXCEPTION(EFOpenError, EFileStreamError)
RTL_EXCEPTION(EFCreateError, EFileStreamError)
RTL_EXCEPTION(EWriteError, EFilerError)
RTL_EXCEPTION(ERegistryException, Exception)
RTL_EXCEPTION(EMenuError, Exception)
RTL_EXCEPTION(EInvalidOperation, Exception)
RTL_EXCEPTION(EPackageError, Exception)
RTL_EXCEPTION(EAbort, Exception)

// An assertion failure as the platform reports it: "message (unit, line N)".
// The unit and line are the ones the system names, not C++ source positions.
class EAssertionFailed : public Exception {
public:
  EAssertionFailed(std::string message, std::string unit, int line);
  const std::string& AssertMessage() const { return fAssertMessage; }
  const std::string& Unit() const { return fUnit; }
  int Line() const { return fLine; }
  const char* ClassName() const override { return "EAssertionFailed"; }

private:
  std::string fAssertMessage;
  std::string fUnit;
  int fLine;
};

// Assert(condition, message) of the platform, with the unit and line it reports.
void Assert(bool condition, const std::string& message, const std::string& unit, int line);

class TObject;

// Shows the exception being handled (call it inside a catch block) the way the application
// shows any. The application object sets it; code below the forms layer that cannot pass
// an error on (a destructor) reports through it. Without an application the message goes
// to standard error.
extern void (*ApplicationHandleException)(TObject* sender);
void HandleExceptionInApplication(TObject* sender);

// Silent exception used to leave a routine without a report.
[[noreturn]] void Abort();

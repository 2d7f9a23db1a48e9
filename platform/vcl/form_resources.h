// Form resources: the text form files compiled into a library, found by class name.
// The build turns each .dfm beside a package unit into generated code that registers
// its text under the class of its top object (cmake/FormResources.cmake).
#pragma once

#include <string>
#include <string_view>

#include "vcl/classes.h"

// Registers the form file text of a class (done at library load by generated code).
void RegisterFormResource(const std::string& className, std::string_view dfmText);
// Removes it (done when the library is unloaded).
void UnRegisterFormResource(const std::string& className);
// What the generated code of a form resource holds: registers the bytes under the
// class of their top object while the library is loaded.
class TFormResourceRegistration {
public:
  explicit TFormResourceRegistration(std::string_view dfmBytes);
  ~TFormResourceRegistration();
  TFormResourceRegistration(const TFormResourceRegistration&) = delete;
  TFormResourceRegistration& operator=(const TFormResourceRegistration&) = delete;
  const std::string& ClassName() const { return fClassName; }

private:
  std::string fClassName;
};
// The registered text of a class, or null.
const std::string* FindFormResource(const std::string& className);

// Loads into instance the form resources of its class chain, the most ancient ancestor
// first, stopping at rootAncestor (whose own resource, if any, is not read): the
// ancestor's components are created first, then each descendant's resource changes them
// (its `inherited` objects) and adds its own. Loaded runs once for every component, after
// the last resource. Components that come from an ancestor's resource are marked
// csAncestor. Returns false when no class in the chain has a resource. A fault in a
// resource raises EReadError naming "<ClassName>.dfm" and the line, and so does a class
// whose published fields and resources disagree: a field left empty (no component of its
// name, or one of another class) or a named component without a field.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor);

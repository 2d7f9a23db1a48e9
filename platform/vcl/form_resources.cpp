#include "form_resources.h"

#include <map>

namespace {

std::map<std::string, std::string>& Resources() {
  static std::map<std::string, std::string> resources;
  return resources;
}

}  // namespace

void RegisterFormResource(const std::string& className, std::string_view dfmText) {
  Resources()[className] = std::string(dfmText);
}

const std::string* FindFormResource(const std::string& className) {
  auto it = Resources().find(className);
  return it == Resources().end() ? nullptr : &it->second;
}

// Placeholder until the form file reader is in: finds the chain, reads nothing.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor) {
  bool found = false;
  for (TClass c = instance->ClassType(); c != nullptr && c != rootAncestor; c = c->ClassParent())
    found = found || FindFormResource(c->ClassName()) != nullptr;
  return found;
}

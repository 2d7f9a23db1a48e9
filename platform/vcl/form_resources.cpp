#include "vcl/form_resources.h"

#include <exception>
#include <map>
#include <strings.h>
#include <vector>

#include "vcl/dfm_reader.h"

namespace {

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

std::map<std::string, std::string, CaseLess>& Resources() {
  // Lives to the end of the process: libraries unregister from their static destructors.
  static auto* resources = new std::map<std::string, std::string, CaseLess>();
  return *resources;
}

}  // namespace

void RegisterFormResource(const std::string& className, std::string_view dfmText) {
  Resources()[className] = std::string(dfmText);
}

TFormResourceRegistration::TFormResourceRegistration(std::string_view dfmBytes)
    : fClassName(DfmRootClassName(dfmBytes)) {
  // A file without a readable top object is still registered under no name: creating
  // its form then fails with the read error rather than a missing resource.
  RegisterFormResource(fClassName, dfmBytes);
}

TFormResourceRegistration::~TFormResourceRegistration() { UnRegisterFormResource(fClassName); }

void UnRegisterFormResource(const std::string& className) { Resources().erase(className); }

const std::string* FindFormResource(const std::string& className) {
  auto it = Resources().find(className);
  return it == Resources().end() ? nullptr : &it->second;
}

namespace {

// A class's form resources and its published fields go together: each field holds a
// component of its resource, and each named component of the resource has a field.
// Anything else is a slip in the class or the form file that would otherwise leave a
// field empty or a component unreachable in silence.
void CheckPublishedComponents(TComponent* instance, TClass rootAncestor) {
  const std::string className = instance->ClassName();
  for (TClass c = instance->ClassType(); c != nullptr && c != rootAncestor; c = c->ClassParent())
    for (const TPublishedField& field : c->OwnFields())
      if (field.Get && field.Get(instance) == nullptr)
        throw EReadError(className + ".dfm: the field " + c->ClassName() + "." + field.Name +
                         " has no component of that name in the form file");
  for (int i = 0; i < instance->ComponentCount(); ++i) {
    const std::string& name = instance->Components(i)->Name();
    if (!name.empty() && instance->ClassType()->FindField(name) == nullptr)
      throw EReadError(className + ".dfm: the component " + name + " has no published field in " + className);
  }
}

}  // namespace

bool InitInheritedComponent(TComponent* instance, TClass rootAncestor) {
  std::vector<TClass> chain;  // most ancient first
  for (TClass c = instance->ClassType(); c != nullptr && c != rootAncestor && c != TComponent::StaticClass();
       c = c->ClassParent())
    if (FindFormResource(c->ClassName()) != nullptr) chain.insert(chain.begin(), c);
  if (chain.empty()) return false;
  // Each resource is read as its own stream; Loaded runs after the last one.
  std::vector<TComponent*> changed;
  try {
    for (size_t i = 0; i < chain.size(); ++i) {
      TDfmReadOptions options;
      options.FileName = chain[i]->ClassName() + ".dfm";
      options.DeferLoaded = &changed;
      ReadDfm(std::string_view(*FindFormResource(chain[i]->ClassName())), instance, options);
      if (i + 1 < chain.size())
        for (int k = 0; k < instance->ComponentCount(); ++k) instance->Components(k)->SetInheritedFlag(true);
    }
  } catch (...) {
    // What earlier resources made stays (the caller destroys the instance); it leaves
    // the loading state without running Loaded.
    for (TComponent* c : changed) c->TComponent::Loaded();
    throw;
  }
  std::exception_ptr failure;
  try {
    CheckPublishedComponents(instance, rootAncestor);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    NotifyLoaded(changed);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  return true;
}

// Form resources: the text form files compiled into a library, found by class name.
#pragma once

#include <string>
#include <string_view>

#include "classes.h"

// Registers the form file text of a class (done at library load by generated code).
void RegisterFormResource(const std::string& className, std::string_view dfmText);
// The registered text of a class, or null.
const std::string* FindFormResource(const std::string& className);

// Loads into instance the form resources of its class chain, the most ancient ancestor
// first, stopping at rootAncestor (whose own resource, if any, is not read). Returns
// false when no class in the chain has a resource.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor);

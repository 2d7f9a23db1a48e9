// Published properties by name, as the platform's run-time type information offers them.
#pragma once

#include <string>

#include "rtl/object.h"

// The property's information, or null when the object's class does not publish it.
const TPropInfo* GetPropInfo(const TObject* object, const std::string& name);
const TPropInfo* GetPropInfo(TClass cls, const std::string& name);

// Value of a published property. With preferStrings, enumerations come back as their
// identifier and sets as "[a,b]"; otherwise as numbers. Booleans are Boolean variants.
// Raises EPropertyError "Unknown property: X" when the class does not publish it.
Variant GetPropValue(const TObject* object, const std::string& name, bool preferStrings = true);
// Sets a published property; text converts to the property's kind (enumeration names,
// "[a,b]" sets, "True"/"False", numbers).
void SetPropValue(TObject* object, const std::string& name, const Variant& value);

std::string GetStrProp(const TObject* object, const std::string& name);
void SetStrProp(TObject* object, const std::string& name, const std::string& value);
int64_t GetOrdProp(const TObject* object, const std::string& name);
void SetOrdProp(TObject* object, const std::string& name, int64_t value);
std::string GetEnumProp(const TObject* object, const std::string& name);
void SetEnumProp(TObject* object, const std::string& name, const std::string& value);
TObject* GetObjectProp(const TObject* object, const std::string& name, TClass minClass = nullptr);
void SetObjectProp(TObject* object, const std::string& name, TObject* value);
TMethodRef GetMethodProp(const TObject* object, const std::string& name);
void SetMethodProp(TObject* object, const std::string& name, const TMethodRef& value);

// Whether the property holds its default (and so is left out of a form file).
bool IsDefaultPropValue(const TObject* object, const TPropInfo& prop);
// The same for a property of simple value (not an object, collection or event) whose
// value was read already (prop.Get(object)).
bool IsDefaultPropValue(const TObject* object, const TPropInfo& prop, const Variant& value);

// Set text "[a, b]" to a mask over the names and back.
std::string SetToString(const TPropInfo& prop, unsigned mask);
unsigned StringToSet(const TPropInfo& prop, const std::string& text);

// A published property of a synthesized class, its value kept with each object.
TPropInfo& AddStoredProperty(TMetaClass& cls, const std::string& name, TPropKind kind, const Variant& defaultValue,
                             std::vector<std::string> enumNames = {});

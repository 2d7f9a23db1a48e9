/*
 * Reads and writes an object's properties by name through the accessors held in its class's
 * TPropInfo records. The access functions look the record up with RequireProp and throw
 * EPropertyError when the property or the needed accessor is absent. Simple values pass through
 * GetPropValue and SetPropValue, the latter converting them by kind first, and the string, ordinal
 * and enumeration forms are built on these two. Object references and events use accessors of
 * their own. The rest decides whether a value equals its default, turns sets into text and back,
 * and registers properties whose values live in an object's extra properties.
 */
#include "rtl/typinfo.h"

#include <cctype>

#include "rtl/exceptions.h"

namespace {

// A null object gives the same error as an unknown name, so callers can use the returned record
// and the object without further null tests.
const TPropInfo& RequireProp(const TObject* object, const std::string& name) {
  const TPropInfo* prop = object ? GetPropInfo(object, name) : nullptr;
  if (prop == nullptr) throw EPropertyError("Unknown property: " + name);
  return *prop;
}

std::string TrimBlanks(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

// Brings a value to the form the property's setter takes, throwing when an enumeration or set
// value does not fit the declared names. Kinds without a case of their own pass unchanged.
Variant ConvertForProp(const TPropInfo& prop, const Variant& value) {
  switch (prop.Kind) {
    case TPropKind::Enumeration: {
      if (value.VarType() == TVarType::varString) {
        int ordinal = prop.EnumValue(TrimBlanks(value.AsString()));
        if (ordinal < 0) throw EPropertyError("Invalid property value");
        return Variant(ordinal);
      }
      // An ordinal beyond the names could be neither shown nor written.
      int ordinal = value.AsInteger();
      // With three names, 0 to 2 are accepted. A property that lists no names takes any ordinal.
      if (!prop.EnumNames.empty() && (ordinal < 0 || ordinal >= static_cast<int>(prop.EnumNames.size())))
        throw EPropertyError("Invalid property value");
      return Variant(ordinal);
    }
    case TPropKind::Set: {
      if (value.VarType() == TVarType::varString) return Variant(static_cast<int>(StringToSet(prop, value.AsString())));
      int mask = value.AsInteger();
      size_t members = prop.EnumNames.size();
      // Refuses bits beyond the named members: with three names, mask 7 shifts to 0 and passes,
      // while 8 shifts to 1 and throws. The test stops below 32 because shifting a 32-bit value by
      // 32 is undefined, and with 32 names no bit is left over anyway.
      if (members > 0 && members < 32 && (static_cast<unsigned>(mask) >> members) != 0)
        throw EPropertyError("Invalid property value");
      return Variant(mask);
    }
    case TPropKind::Boolean: return Variant(value.AsBoolean());
    case TPropKind::Integer:
      // Text is tried as a named constant first; if it isn't one, it falls through to the plain
      // integer conversion below.
      if (value.VarType() == TVarType::varString && prop.IntIdents != nullptr) {
        int number = 0;
        if (prop.IntIdents->FromIdent(TrimBlanks(value.AsString()), number)) return Variant(number);
      }
      return Variant(value.AsInteger());
    case TPropKind::Int64: return Variant(value.AsInt64());
    case TPropKind::Float: return Variant(value.AsDouble());
    case TPropKind::String: return Variant(value.AsString());
    default: return value;
  }
}

}  // namespace

const TPropInfo* GetPropInfo(TClass cls, const std::string& name) {
  return cls ? cls->FindProperty(name) : nullptr;
}

const TPropInfo* GetPropInfo(const TObject* object, const std::string& name) {
  return object ? GetPropInfo(object->ClassType(), name) : nullptr;
}

Variant GetPropValue(const TObject* object, const std::string& name, bool preferStrings) {
  const TPropInfo& prop = RequireProp(object, name);
  if (!prop.Get) throw EPropertyError("Property " + name + " has no simple value");
  Variant value = prop.Get(object);
  // The raw value is returned here; past this point only enumerations and sets are turned into
  // text, so other kinds keep their own type even when strings are preferred.
  if (!preferStrings) return value;
  if (prop.Kind == TPropKind::Enumeration) return Variant(prop.EnumName(value.AsInteger()));
  if (prop.Kind == TPropKind::Set) return Variant(SetToString(prop, static_cast<unsigned>(value.AsInteger())));
  return value;
}

void SetPropValue(TObject* object, const std::string& name, const Variant& value) {
  const TPropInfo& prop = RequireProp(object, name);
  if (!prop.Set) throw EPropertyError("Property " + name + " is read-only");
  // The conversion runs before the setter, so a value it rejects throws without the setter having
  // been called.
  prop.Set(object, ConvertForProp(prop, value));
}

std::string GetStrProp(const TObject* object, const std::string& name) {
  return GetPropValue(object, name, true).AsString();
}

void SetStrProp(TObject* object, const std::string& name, const std::string& value) {
  SetPropValue(object, name, Variant(value));
}

int64_t GetOrdProp(const TObject* object, const std::string& name) {
  Variant value = GetPropValue(object, name, false);
  // Booleans are mapped to 1 and 0 explicitly; SetOrdProp does the reverse, taking any nonzero
  // value as true.
  return value.VarType() == TVarType::varBoolean ? (value.AsBoolean() ? 1 : 0) : value.AsInt64();
}

void SetOrdProp(TObject* object, const std::string& name, int64_t value) {
  const TPropInfo& prop = RequireProp(object, name);
  if (prop.Kind == TPropKind::Boolean) SetPropValue(object, name, Variant(value != 0));
  else SetPropValue(object, name, Variant(value));
}

std::string GetEnumProp(const TObject* object, const std::string& name) {
  return GetPropValue(object, name, true).AsString();
}

void SetEnumProp(TObject* object, const std::string& name, const std::string& value) {
  SetPropValue(object, name, Variant(value));
}

TObject* GetObjectProp(const TObject* object, const std::string& name, TClass minClass) {
  const TPropInfo& prop = RequireProp(object, name);
  if (!prop.GetObject) throw EPropertyError("Property " + name + " is not an object property");
  TObject* value = prop.GetObject(object);
  // An object of the wrong class is reported as null, not as an error, so with minClass given,
  // null can mean either unset or unsuitable.
  if (value != nullptr && minClass != nullptr && !value->InheritsFrom(minClass)) return nullptr;
  return value;
}

void SetObjectProp(TObject* object, const std::string& name, TObject* value) {
  const TPropInfo& prop = RequireProp(object, name);
  if (!prop.SetObject) throw EPropertyError("Property " + name + " is read-only");
  // The setter runs first: if it throws, the entry in the extra properties stays. The removal uses
  // the record's own name, not the spelling the caller passed.
  prop.SetObject(object, value);
  // A reference kept as its text until its target could be found is replaced too.
  object->RemoveExtraProp(prop.Name);
}

TMethodRef GetMethodProp(const TObject* object, const std::string& name) {
  const TPropInfo& prop = RequireProp(object, name);
  if (!prop.GetMethod) throw EPropertyError("Property " + name + " is not an event");
  return prop.GetMethod(object);
}

void SetMethodProp(TObject* object, const std::string& name, const TMethodRef& value) {
  const TPropInfo& prop = RequireProp(object, name);
  if (!prop.SetMethod) throw EPropertyError("Property " + name + " is not an event");
  prop.SetMethod(object, value);
}

// A property whose Stored test says no counts as default whatever its value. Owned objects and
// collections never count as default on their own, while a plain reference does when null and an
// event when unassigned.
bool IsDefaultPropValue(const TObject* object, const TPropInfo& prop) {
  if (prop.Stored && !prop.Stored(object)) return true;
  switch (prop.Kind) {
    case TPropKind::Object:
      if (prop.OwnedObject) return false;
      return prop.GetObject(object) == nullptr;
    case TPropKind::Collection: return false;
    case TPropKind::Method: return !prop.GetMethod(object).Assigned();
    default:
      // Without a declared default there is nothing to compare with, so the value counts as
      // changed.
      if (prop.Default.IsEmpty() || !prop.Get) return false;
      return IsDefaultPropValue(object, prop, prop.Get(object));
  }
}

// Serves callers that already hold the value, sparing a second read. It compares by value only and
// has no special handling for objects, collections or events.
bool IsDefaultPropValue(const TObject* object, const TPropInfo& prop, const Variant& value) {
  if (prop.Stored && !prop.Stored(object)) return true;
  if (prop.Default.IsEmpty() || !prop.Get) return false;
  // A default of Null also accepts an empty value.
  if (prop.Default.IsNull()) return value.IsEmptyOrNull();
  return value == prop.Default;
}

// With names a, b, c and mask 5, the result is "[a,c]"; mask 0 gives "[]". Bits without a name are
// left out.
std::string SetToString(const TPropInfo& prop, unsigned mask) {
  std::string text = "[";
  for (size_t i = 0; i < prop.EnumNames.size() && i < 32; ++i) {
    if ((mask & (1u << i)) == 0) continue;
    if (text.size() > 1) text += ',';
    text += prop.EnumNames[i];
  }
  return text + "]";
}

// Brackets are optional, blanks around names are dropped and empty elements skipped. With a, b, c
// as names, "[a, c]" gives 1 | 4 = 5, and naming a member twice changes nothing.
unsigned StringToSet(const TPropInfo& prop, const std::string& text) {
  std::string body = TrimBlanks(text);
  if (body.size() >= 2 && body.front() == '[' && body.back() == ']') body = body.substr(1, body.size() - 2);
  unsigned mask = 0;
  size_t start = 0;
  // start may equal the size after a trailing comma; that last pass sees an empty element and ends
  // the loop.
  while (start <= body.size()) {
    size_t comma = body.find(',', start);
    std::string element = TrimBlanks(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!element.empty()) {
      int ordinal = prop.EnumValue(element);
      // A member past bit 31 has no place in the mask, and shifting by 32 or more would be
      // undefined.
      if (ordinal < 0 || ordinal >= 32) throw EPropertyError("Invalid property value");
      mask |= 1u << ordinal;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return mask;
}

// Registers a property with no field behind it. Its accessors capture copies of the name and
// default, so they stay valid after the arguments are gone. Until a value is set on an object,
// reading yields the default; values set through SetPropValue are still converted by kind first.
TPropInfo& AddStoredProperty(TMetaClass& cls, const std::string& name, TPropKind kind, const Variant& defaultValue,
                             std::vector<std::string> enumNames) {
  TPropInfo info;
  info.Name = name;
  info.Kind = kind;
  info.Default = defaultValue;
  info.EnumNames = std::move(enumNames);
  info.Get = [name, defaultValue](const TObject* o) {
    const TExtraProp* extra = o->FindExtraProp(name);
    return extra ? extra->Value : defaultValue;
  };
  info.Set = [name](TObject* o, const Variant& v) { o->SetExtraProp(name, v); };
  return cls.AddProperty(std::move(info));
}

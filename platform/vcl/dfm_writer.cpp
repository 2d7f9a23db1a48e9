/*
 * Turns live components into a syntax tree of objects and property values, and turns such a tree
 * into text. The two halves are separate: the builder only fills the tree, and the formatter reads
 * only the tree, never a component. Building walks depth first from the root, taking an object's
 * properties before its children, and a lookup root passed down the recursion decides how
 * references are spelled. The entry points at the end each use a builder of their own, so the
 * record of components already written lasts for one call.
 */
#include "vcl/dfm_writer.h"

#include <set>
#include <strings.h>

#include "vcl/collection.h"
#include "vcl/dfm_reader.h"
#include "rtl/exceptions.h"
#include "rtl/typinfo.h"

namespace {

bool SameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// A negative count gives an empty string; cast straight to size_t it would become an enormous
// length.
std::string Blanks(int n) { return std::string(static_cast<size_t>(n > 0 ? n : 0), ' '); }

// Holds the state of one walk. Both the property and the collection paths end in Properties, so a
// single property asked for by name gets the same value as in a whole object.
class TBuilder {
public:
  explicit TBuilder(const TComponent* root) : fRoot(root) {}

  // csInline is tested before csAncestor, so a component with both states is written as inline.
  // The component enters fWritten before its children are visited, so one reported again further
  // down is not written twice.
  std::unique_ptr<TDfmObject> Object(const TComponent* comp, const TComponent* lookupRoot) {
    auto obj = std::make_unique<TDfmObject>();
    obj->Kind = comp->HasState(csInline)     ? TDfmObjectKind::Inline
                : comp->HasState(csAncestor) ? TDfmObjectKind::Inherited
                                             : TDfmObjectKind::Object;
    obj->Name = comp->Name();
    obj->ClassName = comp->ClassName();
    fWritten.insert(comp);
    Properties(comp, "", obj->Properties, lookupRoot);
    // A frame instance's components are found through the frame.
    const TComponent* childRoot = comp->HasState(csInline) ? comp : lookupRoot;
    // GetChildren takes a non-const root, hence the cast. Below a frame instance the frame itself
    // becomes the lookup root, so references among its components stay plain names.
    comp->GetChildren(
        [&](TComponent* child) {
          if (fWritten.count(child) == 0) obj->Children.push_back(Object(child, childRoot));
        },
        const_cast<TComponent*>(childRoot));
    // Has to follow the GetChildren pass, since fWritten then tells which components a parent has
    // already reported. Components that have a parent or no name are left out here.
    if (comp == fRoot) {
      // Components the root owns that no parent reported (a component class that does
      // not list its non-visual components) are written too rather than lost.
      for (int i = 0; i < fRoot->ComponentCount(); ++i) {
        const TComponent* c = fRoot->Components(i);
        if (fWritten.count(c) == 0 && c->GetParentComponent() == nullptr && !c->Name().empty())
          obj->Children.push_back(Object(c, fRoot));
      }
    }
    return obj;
  }

  std::vector<TDfmProperty> PropertiesOf(const TObject* instance, const TComponent* lookupRoot) {
    std::vector<TDfmProperty> out;
    Properties(instance, "", out, lookupRoot);
    return out;
  }

  TDfmValue CollectionValue(const TCollection* collection, const TComponent* lookupRoot) {
    return Collection(collection, lookupRoot);
  }

private:
  // A target owned by neither root is qualified by its owner: Table1 owned by DM gives DM.Table1.
  // If the owner is missing or nameless, the bare name is all that is left.
  std::string ReferenceName(const TComponent* target, const TComponent* lookupRoot) const {
    if (target == lookupRoot || target == fRoot) return target->Name();
    if (target->Owner() == lookupRoot || target->Owner() == fRoot) return target->Name();
    const TComponent* owner = target->Owner();
    if (owner != nullptr && !owner->Name().empty() && !target->Name().empty())
      return owner->Name() + "." + target->Name();
    return target->Name();
  }

  // Appends to out and recurses into owned sub-objects with a longer prefix: Font adds "Font.", so
  // its Name comes out as Font.Name. Published properties come first, then defined ones, then the
  // extra ones.
  void Properties(const TObject* instance, const std::string& prefix, std::vector<TDfmProperty>& out,
                  const TComponent* lookupRoot) {
    TClass cls = instance->ClassType();
    for (const TPropInfo* info : cls->AllProperties()) {
      // The object's header already carries a component's name. Other instances, such as
      // collection items, do write a Name property of their own.
      if (prefix.empty() && SameText(info->Name, "Name") && dynamic_cast<const TComponent*>(instance)) continue;
      if (info->Stored && !info->Stored(instance)) continue;
      // A value the class writes itself (a picture's Data) is written once, that way.
      if (FindDfmDefinedProperty(cls, info->Name) != nullptr) continue;
      std::string name = prefix + info->Name;
      switch (info->Kind) {
        case TPropKind::Object:
        case TPropKind::Collection: {
          if (!info->GetObject) continue;
          TObject* value = info->GetObject(instance);
          if (info->OwnedObject || info->Kind == TPropKind::Collection) {
            if (value == nullptr) continue;
            if (auto* collection = dynamic_cast<const TCollection*>(value)) {
              // Empty collections are written too (Params = <>), as the IDE does; a class
              // that leaves them out says so through Stored.
              out.push_back(Property(name, Collection(collection, lookupRoot)));
            } else {
              Properties(value, name + ".", out, lookupRoot);
            }
            continue;
          }
          if (value == nullptr) {
            // A reference the reader could not resolve is kept as written.
            if (const TExtraProp* kept = instance->FindExtraProp(info->Name))
              out.push_back(Property(name, TDfmValue::Ident(kept->Value.AsString())));
            continue;
          }
          auto* target = dynamic_cast<const TComponent*>(value);
          if (target == nullptr || target->Name().empty()) continue;
          out.push_back(Property(name, TDfmValue::Ident(ReferenceName(target, lookupRoot))));
          continue;
        }
        case TPropKind::Method: {
          if (!info->GetMethod) continue;
          TMethodRef ref = info->GetMethod(instance);
          if (!ref.Name.empty()) out.push_back(Property(name, TDfmValue::Ident(ref.Name)));
          continue;
        }
        default: break;
      }
      // Object, collection and method properties have already continued above, so the default test
      // applies to plain values only.
      if (!info->Get || IsDefaultPropValue(instance, *info)) continue;
      Variant v = info->Get(instance);
      TDfmValue value;
      switch (info->Kind) {
        case TPropKind::Integer: {
          std::string ident;
          // An integer with a registered identifier is written as that identifier, any other as
          // its number.
          if (info->IntIdents != nullptr && info->IntIdents->ToIdent(v.AsInteger(), ident))
            value = TDfmValue::Ident(ident);
          else
            value = TDfmValue::Integer(v.AsInteger());
          break;
        }
        case TPropKind::Int64: value = TDfmValue::Integer(v.AsInt64()); break;
        case TPropKind::Float: value = TDfmValue::FloatValue(v.AsDouble()); break;
        case TPropKind::Boolean: value = TDfmValue::Ident(v.AsBoolean() ? "True" : "False"); break;
        case TPropKind::Enumeration: {
          std::string ident = info->EnumName(v.AsInteger());
          // An ordinal without a name cannot be expressed as an identifier, so the property is
          // left out.
          if (ident.empty()) continue;
          value = TDfmValue::Ident(ident);
          break;
        }
        case TPropKind::Set: {
          unsigned mask = static_cast<unsigned>(v.AsInteger());
          std::vector<std::string> names;
          // Bit i stands for EnumNames[i]: mask 5 gives the names at 0 and 2. The limit of 32
          // keeps the shift within the width of unsigned.
          for (size_t i = 0; i < info->EnumNames.size() && i < 32; ++i)
            if (mask & (1u << i)) names.push_back(info->EnumNames[i]);
          value = TDfmValue::SetOf(names);
          break;
        }
        case TPropKind::String: value = TDfmValue::Str(v.AsString()); break;
        default: continue;
      }
      out.push_back(Property(name, std::move(value)));
    }
    for (const TDfmDefinedProperty* defined : DfmDefinedProperties(cls)) {
      TDfmValue value;
      if (defined->Write && defined->Write(instance, value)) out.push_back(Property(prefix + defined->Name, value));
    }
    // Undeclared properties as they were read (their text), unless a class took the name.
    for (const TExtraProp& extra : instance->ExtraProps()) {
      // This also keeps an unresolved reference from appearing twice, as its kept text was already
      // written under the declared property above.
      if (DfmPropertyOf(cls, extra.Name) != nullptr) continue;
      TDfmValue value;
      // Parsing the kept text restores its kind, so an identifier is not quoted as a string. Text
      // that does not parse is written as a string value.
      try {
        value = ParseDfmValue(extra.Value.AsString());
      } catch (const Exception&) {
        value = TDfmValue::Str(extra.Value.AsString());
      }
      out.push_back(Property(prefix + extra.Name, std::move(value)));
    }
  }

  // Items keep their index order, and each starts with an empty prefix because its property names
  // are relative to the item.
  TDfmValue Collection(const TCollection* collection, const TComponent* lookupRoot) {
    TDfmValue v = TDfmValue::EmptyCollection();
    for (int i = 0; i < collection->Count(); ++i) {
      TDfmItem item;
      Properties(collection->Items(i), "", item.Properties, lookupRoot);
      v.Items.push_back(std::move(item));
    }
    return v;
  }

  static TDfmProperty Property(std::string name, TDfmValue value) {
    TDfmProperty p;
    p.Name = std::move(name);
    p.Value = std::move(value);
    return p;
  }

  const TComponent* fRoot;
  // Grows only during one builder's walk; it is what stops the root's final pass from repeating
  // components.
  std::set<const TComponent*> fWritten;
};

// Properties and children sit two blanks deeper than the header and its "end": at indent 2 they
// start at 4. A nameless object gets its class name alone, and a negative Order means no bracketed
// position.
void AppendObject(std::string& out, const TDfmObject& obj, const TDfmFormat& format, int indent) {
  out += Blanks(indent);
  out += obj.Kind == TDfmObjectKind::Inherited ? "inherited " : obj.Kind == TDfmObjectKind::Inline ? "inline " : "object ";
  if (!obj.Name.empty()) out += FormatDfmName(obj.Name, format) + ": ";
  out += FormatDfmName(obj.ClassName, format);
  if (obj.Order >= 0) out += " [" + std::to_string(obj.Order) + "]";
  out += format.LineBreak;
  for (const TDfmProperty& p : obj.Properties) out += FormatDfmProperty(p.Name, p.Value, indent + 2, format);
  for (const auto& child : obj.Children) AppendObject(out, *child, format, indent + 2);
  out += Blanks(indent) + "end" + format.LineBreak;
}

}  // namespace

std::unique_ptr<TDfmObject> BuildDfmObject(const TComponent* root) {
  if (root == nullptr) throw EWriteError("No component to write");
  return TBuilder(root).Object(root, root);
}

// Builds the instance's full property list and searches it without regard to case, so a dotted
// name such as Font.Name matches as a whole. On false, value is left untouched.
bool GetDfmPropertyValue(const TComponent* root, const TObject* instance, const std::string& name, TDfmValue& value) {
  if (root == nullptr || instance == nullptr) return false;
  for (TDfmProperty& p : TBuilder(root).PropertiesOf(instance, root))
    if (SameText(p.Name, name)) {
      value = std::move(p.Value);
      return true;
    }
  return false;
}

TDfmValue DfmCollectionValue(const TCollection* collection, const TComponent* root) {
  return TBuilder(root).CollectionValue(collection, root);
}

std::string FormatDfmObject(const TDfmObject& object, const TDfmFormat& format, int indent) {
  std::string out;
  AppendObject(out, object, format, indent);
  return out;
}

/*
 * Turns the syntax tree of a form file into live components under a root that already exists.
 * LoadDfmSyntax picks the binary or the text parser, and ReadDfm hands the tree to a reader that
 * walks it depth first, making or finding components, setting their properties and noting
 * references to other components for later. Those references are resolved once the whole tree has
 * been read, because a property may name a component that stands further down. A failure up to
 * that point is rolled back and thrown again; after it NotifyLoaded ends the loading phase, or the
 * caller does so through DeferLoaded. Two tables filled by registration steer the walk: properties
 * with their own read and write functions, and classes that own their children.
 */
#include "vcl/dfm_reader.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <map>
#include <strings.h>
#include <unordered_set>

#include "vcl/collection.h"
#include "vcl/controls.h"
#include "vcl/dfm_binary.h"
#include "vcl/dfm_format.h"
#include "vcl/graphics.h"
#include "vcl/imglist.h"
#include "vcl/internal/dfm_lexer.h"
#include "rtl/files.h"
#include "rtl/strings.h"
#include "rtl/typinfo.h"

namespace {

bool SameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }


// ---- Registries ---------------------------------------------------------------------

std::map<TClass, std::vector<TDfmDefinedProperty>>& DefinedProperties() {
  // Made on first use and not freed, so the registrations that run during static initialisation
  // find it ready whatever their order, and nothing tears it down at exit.
  static auto* table = new std::map<TClass, std::vector<TDfmDefinedProperty>>();
  return *table;
}

// A string list's lines: Lines.Strings = ('one' 'two').
const bool kStringsDefined = [] {
  // The constant exists for its initialiser, which does the registering; its value is not read.
  TDfmDefinedProperty strings;
  strings.Name = "Strings";
  // An instance of another type is passed over in silence. The kind is tested before Clear, so a
  // value that is not a list leaves the old lines alone. The EPropertyError becomes a read error
  // with file and line in SetProperty's Guard.
  strings.Read = [](TObject* instance, const TDfmValue& value) {
    auto* list = dynamic_cast<TStrings*>(instance);
    if (list == nullptr) return;
    if (value.Kind != TDfmValueKind::List) throw EPropertyError("List of strings expected");
    list->Clear();
    for (const TDfmValue& line : value.Elements) {
      if (line.Kind != TDfmValueKind::String) throw EPropertyError("String expected in the list");
      list->Add(line.Text);
    }
  };
  strings.Write = [](const TObject* instance, TDfmValue& value) {
    const auto* list = dynamic_cast<const TStrings*>(instance);
    // False tells the caller that there is nothing to store, which here includes an empty list.
    if (list == nullptr || list->Count() == 0) return false;
    std::vector<std::string> lines;
    for (int i = 0; i < list->Count(); ++i) lines.push_back(list->Strings(i));
    value = TDfmValue::StringList(lines);
    return true;
  };
  RegisterDfmDefinedProperty(TStrings::StaticClass(), std::move(strings));
  return true;
}();

// Pictures and image lists: Glyph.Data = { ... }, ImageList1.Bitmap = { ... }, the stored
// bytes as binary data, kept as read.
template <class T>
void DefineBinaryData(const char* name) {
  // T has to offer StaticClass, SetData and GetData. The bytes go through unexamined in both
  // directions, and empty data counts as nothing to write.
  TDfmDefinedProperty data;
  data.Name = name;
  data.Read = [](TObject* instance, const TDfmValue& value) {
    auto* holder = dynamic_cast<T*>(instance);
    if (holder == nullptr) return;
    if (value.Kind != TDfmValueKind::Binary) throw EPropertyError("Binary data expected");
    holder->SetData(value.BinaryBytes());
  };
  data.Write = [](const TObject* instance, TDfmValue& value) {
    const auto* holder = dynamic_cast<const T*>(instance);
    if (holder == nullptr || holder->GetData().empty()) return false;
    value = TDfmValue::BinaryOf(holder->GetData());
    return true;
  };
  RegisterDfmDefinedProperty(T::StaticClass(), std::move(data));
}

// The name given here is the last part of the dotted name in the form: for Glyph.Data, SetProperty
// first steps into the Glyph object and then finds Data in the table for that object's class.
const bool kBinaryDataDefined = [] {
  DefineBinaryData<TBitmap>("Data");
  DefineBinaryData<TPicture>("Data");
  DefineBinaryData<TCustomImageList>("Bitmap");
  return true;
}();

// ---- The reader -----------------------------------------------------------------------

class TReader {
public:
  // The syntax and the options are held by reference and must outlive the reader. The root must
  // not be null, as its state is asked here; ReadDfm checks that beforehand. A root already in the
  // design state makes this a design-time read even when the options do not say so.
  TReader(const TDfmSyntax& syntax, TComponent* root, const TDfmReadOptions& options)
      : fSyntax(syntax), fRoot(root), fOptions(options) {
    fFile = options.FileName.empty() ? syntax.FileName : options.FileName;
    fDesigning = options.Designing || root->HasState(csDesigning);
  }

  // The order is fixed: the loading state comes first, then the properties and children, then the
  // references, which need the finished set of components, and the Loaded calls last. The name and
  // loading state are saved before anything changes, for Rollback. NotifyLoaded stands outside the
  // try block, so an exception from a component's Loaded reaches the caller without undoing the
  // read.
  TDfmReadResult Run() {
    if (!fSyntax.Root) throw EReadError(DfmErrorText(fFile, 1, "'object' expected"));
    std::string oldRootName = fRoot->Name();
    bool rootWasLoading = fRoot->HasState(csLoading);
    try {
      StartLoading(fRoot);
      ReadRoot(*fSyntax.Root);
      ResolveReferences();
    } catch (...) {
      Rollback(oldRootName, rootWasLoading);
      throw;
    }
    if (fOptions.DeferLoaded != nullptr) {
      // The caller takes over the Loaded calls, for instance after several reads into the same
      // components. Those already in its list keep their earlier place and are not added twice, so
      // each would be notified once.
      std::unordered_set<TComponent*> known(fOptions.DeferLoaded->begin(), fOptions.DeferLoaded->end());
      for (TComponent* c : fLoaded)
        if (known.insert(c).second) fOptions.DeferLoaded->push_back(c);
      return std::move(fResult);
    }
    NotifyLoaded(fLoaded);
    return std::move(fResult);
  }

private:
  // A reference met while reading properties, kept until the tree is complete. lookupRoot is the
  // scope that applied where the property stood, which inside a frame instance is the frame and
  // not the form.
  struct Fixup {
    TObject* instance;
    const TPropInfo* prop;
    std::string reference;
    TComponent* lookupRoot;
    int line;
    std::string path;  // for messages: Panel1.FocusControl
  };

  [[noreturn]] void Fail(int line, const std::string& message) const {
    throw EReadError(DfmErrorText(fFile, line, message));
  }

  // Runs f, turning a failure of the object model into a read error at line.
  template <class F>
  void Guard(int line, const std::string& what, F&& f) {
    // An EReadError already carries its file and line, so it passes unchanged; otherwise nested
    // Guards would wrap one message in another. Exceptions outside the Exception family pass
    // through as well.
    try {
      f();
    } catch (const EReadError&) {
      throw;
    } catch (const Exception& e) {
      Fail(line, "Error reading " + what + ": " + e.Message());
    }
  }

  void StartLoading(TComponent* c) {
    // A component can be reached twice, so the set keeps BeginLoading to one call and fLoaded free
    // of duplicates. The state must be tested before BeginLoading sets it: fStarted takes just
    // those that were not loading yet, and Rollback ends the loading state for these alone.
    if (!fLoadedSet.insert(c).second) return;
    if (!c->HasState(csLoading)) fStarted.push_back(c);
    c->BeginLoading();
    fLoaded.push_back(c);
  }

  void ReadRoot(const TDfmObject& obj) {
    // The root exists already, so the stream's class name is not compared with its class. A name
    // that differs in letter case alone does not cause a renaming.
    if (!obj.Name.empty() && !SameText(obj.Name, fRoot->Name())) {
      Guard(obj.Line, obj.Name, [&] { SetRootName(obj.Name); });
    }
    if (obj.Kind == TDfmObjectKind::Inline) fRoot->SetInlineFlag(true);
    ReadProperties(fRoot, obj.Properties, fRoot, PathOf(fRoot->Name()));
    for (const auto& child : obj.Children) ReadObject(*child, fRoot, fRoot);
  }

  // The root takes the stream's name; when its owner already has a component of that
  // name (a second instance of a form), it gets the first free Name_n.
  void SetRootName(const std::string& name) {
    TComponent* owner = fRoot->Owner();
    // An invalid name also goes straight to SetName, which is left to judge it; searching for a
    // free suffix would not make it valid. Example: if the owner holds Form1 and Form1_1, a stream
    // named Form1 gives the root the name Form1_2.
    if (owner == nullptr || owner->FindComponent(name) == nullptr || !IsValidComponentName(name)) {
      fRoot->SetName(name);
      return;
    }
    for (int n = 1;; ++n) {
      std::string candidate = name + "_" + std::to_string(n);
      if (owner->FindComponent(candidate) == nullptr) {
        fRoot->SetName(candidate);
        return;
      }
    }
  }

  static std::string PathOf(const std::string& name) { return name.empty() ? std::string("component") : name; }

  TClass LookupClass(const TDfmObject& obj) {
    // Library classes win over the registered ones of the same name. FindClass is asked when
    // neither gave a class or the one found is a guess, and if it knows nothing either, the guess
    // stays in use.
    TClass cls = fOptions.FindLibraryClass ? fOptions.FindLibraryClass(obj.ClassName) : nullptr;
    if (cls == nullptr) cls = GetClass(obj.ClassName);
    // A class guessed for the name on another form gives way to what this form's unit knows.
    if ((cls == nullptr || Guessed(cls)) && fOptions.FindClass)
      if (TClass found = fOptions.FindClass(obj.ClassName)) cls = found;
    if (cls == nullptr) Fail(obj.Line, "Class " + obj.ClassName + " not found");
    // Both checks come before construction, so a class that cannot be used is reported at the
    // object's line with nothing made yet.
    if (!cls->InheritsFrom(TComponent::StaticClass()))
      Fail(obj.Line, "Class " + obj.ClassName + " is not a component class");
    if (!cls->CanCreate()) Fail(obj.Line, "Cannot create an instance of " + obj.ClassName);
    return cls;
  }

  // Makes the component, puts it into the loading state, names it and binds it to the owner's
  // field of that name. The parent is left to the caller, because owner and parent can differ: a
  // button on a panel is parented by the panel but usually owned by the form.
  TComponent* Create(const TDfmObject& obj, TComponent* owner) {
    TClass cls = LookupClass(obj);
    TComponent* comp = nullptr;
    Guard(obj.Line, PathOf(obj.Name), [&] {
      TObject* made = cls->Create(owner);
      comp = dynamic_cast<TComponent*>(made);
      if (comp == nullptr) {
        delete made;
        throw EReadError(DfmErrorText(fFile, obj.Line, "Class " + obj.ClassName + " is not a component class"));
      }
    });
    // Entered before the steps that can still fail, such as a refused name, so that Rollback frees
    // the component in those cases too.
    fResult.Created.push_back(comp);
    StartLoading(comp);
    Guard(obj.Line, PathOf(obj.Name), [&] { comp->SetName(obj.Name); });
    if (!obj.Name.empty()) {
      // The field is looked up in the owner's class, so a component inside a frame instance is
      // bound to the frame's field and not to the form's. The pair is noted so that Rollback can
      // clear the field again.
      if (const TFieldSetter* field = owner->ClassType()->FindField(obj.Name)) {
        Guard(obj.Line, PathOf(obj.Name), [&] { (*field)(owner, comp); });
        fFields.emplace_back(owner, field);
      }
    }
    return comp;
  }

  // An inherited object changes a component the ancestor already made: it is found by name among
  // the owner's components and keeps its parent. The other kinds create one and place it in
  // parent. In both cases the object's own properties are read before its children, and the
  // recursion passes the component on as their parent.
  void ReadObject(const TDfmObject& obj, TComponent* parent, TComponent* owner) {
    TComponent* comp = nullptr;
    if (obj.Kind == TDfmObjectKind::Inherited) {
      comp = obj.Name.empty() ? nullptr : owner->FindComponent(obj.Name);
      if (comp == nullptr) {
        // Without CreateMissingInherited, a missing ancestor component ends the read. With it, the
        // component is made like a new one but still carries the inherited flag.
        if (!fOptions.CreateMissingInherited)
          Fail(obj.Line, "Ancestor component " + PathOf(obj.Name) + " not found in " + PathOf(owner->Name()));
        comp = Create(obj, owner);
        SetParent(obj, comp, parent);
      } else {
        StartLoading(comp);
      }
      comp->SetInheritedFlag(true);
    } else {
      comp = Create(obj, owner);
      if (obj.Kind == TDfmObjectKind::Inline) {
        // A frame instance: what its own resource made comes from its ancestor here.
        comp->SetInlineFlag(true);
        for (int k = 0; k < comp->ComponentCount(); ++k) comp->Components(k)->SetInheritedFlag(true);
      }
      SetParent(obj, comp, parent);
    }
    ReadProperties(comp, obj.Properties, owner, PathOf(obj.Name));
    // The objects nested in a frame instance belong to the frame, those nested in a
    // component that owns its children to that component. A frame that comes from the
    // ancestor (an `inherited` object, or one placed inside a frame) is a frame instance
    // too: its children are found among the frame's own components, not the form's.
    TComponent* childOwner =
        obj.Kind == TDfmObjectKind::Inline || comp->HasState(csInline) || OwnsChildren(comp) ? comp : owner;
    for (const auto& child : obj.Children) ReadObject(*child, comp, childOwner);
  }

  bool Guessed(const TObject* instance) const {
    return instance != nullptr && Guessed(instance->ClassType());
  }
  bool Guessed(TClass cls) const { return fOptions.IsGuessedClass && fOptions.IsGuessedClass(cls); }

  // Either source is enough: the registered classes, or the callback in the options for classes
  // known just to this read.
  bool OwnsChildren(const TComponent* comp) const {
    return DfmClassOwnsChildren(comp->ClassType()) || (fOptions.OwnsChildren && fOptions.OwnsChildren(comp->ClassType()));
  }

  // A child that a guessed class cannot hold (or a guessed child its parent cannot take)
  // stays without a parent: nothing is known that would make it fit.
  void SetParent(const TDfmObject& obj, TComponent* comp, TComponent* parent) {
    if (Guessed(comp) || Guessed(parent)) {
      try {
        comp->SetParentComponent(parent);
      } catch (const Exception&) {
      }
      return;
    }
    Guard(obj.Line, PathOf(obj.Name), [&] { comp->SetParentComponent(parent); });
  }

  void ReadProperties(TObject* instance, const std::vector<TDfmProperty>& props, TComponent* lookupRoot,
                      const std::string& path) {
    for (const TDfmProperty& prop : props) SetProperty(instance, prop.Name, prop, lookupRoot, path);
  }

  // The value's text as written, UTF-8: what an undeclared property keeps.
  std::string ValueText(const TDfmValue& value) const {
    // The source slice keeps the spelling of the file. It cannot serve for a binary form, whose
    // ranges cover encoded bytes, nor for a value without a usable range, such as one made in
    // code; in these cases the value is formatted anew.
    if (fSyntax.Binary || fSyntax.Source.empty() || value.Range.End > fSyntax.Source.size() ||
        value.Range.End <= value.Range.Begin) {
      TDfmFormat format;
      format.Style = TDfmTextStyle::Utf8;
      format.LineBreak = "\n";
      return FormatDfmValue(value, 0, format);
    }
    std::string_view raw = std::string_view(fSyntax.Source).substr(value.Range.Begin, value.Range.Length());
    return DecodeDfmText(raw, fSyntax.Encoding, fSyntax.CodePage);
  }

  // Tries in turn a defined property, a declared one under the full name, and the object named
  // before the first dot; what none of them takes is kept as text. In the recursion name loses its
  // first part, while prop and path stay the same. For Font.Name on Button1 the second call has
  // the name "Name", yet messages still say Button1.Font.Name, since prop.Name holds the whole
  // dotted name.
  void SetProperty(TObject* instance, const std::string& name, const TDfmProperty& prop, TComponent* lookupRoot,
                   const std::string& path) {
    std::string fullPath = path + "." + prop.Name;
    if (const TDfmDefinedProperty* defined = FindDfmDefinedProperty(instance->ClassType(), name)) {
      Guard(prop.Line, fullPath, [&] { defined->Read(instance, prop.Value); });
      return;
    }
    if (const TPropInfo* info = DfmPropertyOf(instance->ClassType(), name)) {
      // A read-only property is not an error: control falls through to SetExtraProp, which keeps
      // the value.
      if (!info->IsReadOnly()) {
        if (!Guessed(instance)) {
          AssignValue(instance, *info, prop, lookupRoot, fullPath);
          return;
        }
        // What a guessed class inherits may not be what the real class has (a real
        // number for a height): such a value is kept as written.
        try {
          AssignValue(instance, *info, prop, lookupRoot, fullPath);
          return;
        } catch (const EReadError&) {
        }
      }
    } else if (size_t dot = name.find('.'); dot != std::string::npos) {
      const TPropInfo* head = GetPropInfo(instance, name.substr(0, dot));
      // The descent goes only into objects the instance owns. A plain reference points at a
      // component with properties of its own, which must not be changed through this one.
      if (head != nullptr && head->OwnedObject && head->GetObject) {
        TObject* sub = head->GetObject(instance);
        if (sub != nullptr) {
          SetProperty(sub, name.substr(dot + 1), prop, lookupRoot, path);
          return;
        }
      }
    }
    instance->SetExtraProp(name, Variant(ValueText(prop.Value)));
  }

  [[noreturn]] void BadValue(const TDfmProperty& prop, const std::string& path, const std::string& expected) {
    Fail(prop.Value.Line, "Invalid value for " + path + ": " + expected + " expected");
  }

  void AssignValue(TObject* instance, const TPropInfo& info, const TDfmProperty& prop, TComponent* lookupRoot,
                   const std::string& path) {
    const TDfmValue& v = prop.Value;
    // Setters run under Guard, so a value refused by the object model is reported with its line
    // and path.
    auto set = [&](const Variant& value) { Guard(v.Line, path, [&] { info.Set(instance, value); }); };
    switch (info.Kind) {
      case TPropKind::Integer: {
        if (v.Kind == TDfmValueKind::Integer) {
          // Examples: $FFFFFFFF is read as 4294967295 and becomes -1, and $80000000 becomes
          // -2147483648. The decimal 4294967295 is refused as out of range, and so is $1FFFFFFFF,
          // which does not fit into 32 bits.
          int64_t n = v.Int;
          // $FFFFFFFF and the like are 32-bit patterns (colours), as the platform reads them.
          if (v.Hex && n > INT32_MAX && n <= static_cast<int64_t>(UINT32_MAX)) n = static_cast<int32_t>(n);
          if (n < INT32_MIN || n > INT32_MAX) Fail(v.Line, "Integer out of range for " + path);
          set(Variant(static_cast<int>(n)));
        } else if (v.Kind == TDfmValueKind::Identifier) {
          // Names such as clBtnFace are accepted only where the property brings its own table of
          // identifiers.
          int n = 0;
          if (info.IntIdents == nullptr || !info.IntIdents->FromIdent(v.Text, n))
            Fail(v.Line, "Invalid value '" + v.Text + "' for " + path);
          set(Variant(static_cast<int>(n)));
        } else {
          BadValue(prop, path, "Integer");
        }
        return;
      }
      case TPropKind::Int64:
        if (v.Kind != TDfmValueKind::Integer) BadValue(prop, path, "Integer");
        set(Variant(v.Int));
        return;
      case TPropKind::Float:
        // A whole number may stand for a float, so 96 is taken as 96.0.
        if (v.Kind == TDfmValueKind::Integer) set(Variant(static_cast<double>(v.Int)));
        else if (v.Kind == TDfmValueKind::Float) set(Variant(v.Float));
        else BadValue(prop, path, "Number");
        return;
      case TPropKind::Boolean:
        if (v.IsIdent("True")) set(Variant(true));
        else if (v.IsIdent("False")) set(Variant(false));
        else BadValue(prop, path, "True or False");
        return;
      case TPropKind::Enumeration: {
        if (v.Kind != TDfmValueKind::Identifier) BadValue(prop, path, "Identifier");
        // A negative ordinal means that the enumeration has no such name.
        int ordinal = info.EnumValue(v.Text);
        if (ordinal < 0) Fail(v.Line, "Invalid value '" + v.Text + "' for " + path);
        set(Variant(ordinal));
        return;
      }
      case TPropKind::Set: {
        if (v.Kind != TDfmValueKind::Set) BadValue(prop, path, "Set");
        // Each element sets the bit of its ordinal: ordinals 0 and 2 give 1 | 4 = 5, and a
        // repeated element changes nothing. Ordinals stop at 31, as the mask has 32 bits.
        unsigned mask = 0;
        for (const TDfmValue& e : v.Elements) {
          // An element given as a number is narrowed to int, and the comparison with e.Int below
          // catches a loss: 4294967297 narrows to 1, differs from the original and is refused.
          int ordinal = e.Kind == TDfmValueKind::Integer ? static_cast<int>(e.Int) : info.EnumValue(e.Text);
          if (ordinal < 0 || ordinal >= 32 || (e.Kind == TDfmValueKind::Integer && e.Int != ordinal))
            Fail(e.Line, "Invalid set element '" + e.Text + "' for " + path);
          mask |= 1u << ordinal;
        }
        set(Variant(static_cast<int>(mask)));
        return;
      }
      case TPropKind::String:
        if (v.Kind != TDfmValueKind::String) BadValue(prop, path, "String");
        set(Variant(v.Text));
        return;
      case TPropKind::Method: ReadEvent(instance, info, prop, path); return;
      case TPropKind::Object:
      case TPropKind::Collection:
        // The value's kind decides here, not the declared one, so a property declared as Object
        // can also take a collection if it can hand out its object.
        if (v.Kind == TDfmValueKind::Collection && info.GetObject) {
          ReadCollection(instance, info, prop, lookupRoot, path);
          return;
        }
        // An owned object cannot be swapped for another, and without a setter there is nothing to
        // assign; such a property can be filled only through dotted names or as a collection.
        if (info.OwnedObject || !info.SetObject) BadValue(prop, path, "A property of " + path);
        if (v.IsIdent("nil")) {
          Guard(v.Line, path, [&] { info.SetObject(instance, nullptr); });
          return;
        }
        if (v.Kind != TDfmValueKind::Identifier) BadValue(prop, path, "Component name");
        // Stored and not looked up yet, because the component may stand later in the stream. The
        // pointer to info is kept until ResolveReferences and Rollback are done.
        fFixups.push_back({instance, &info, v.Text, lookupRoot, v.Line, path});
        return;
    }
  }

  void ReadEvent(TObject* instance, const TPropInfo& info, const TDfmProperty& prop,
                 const std::string& path) {
    const TDfmValue& v = prop.Value;
    if (v.Kind != TDfmValueKind::Identifier) BadValue(prop, path, "Method name");
    // For nil the reference stays empty, which clears an inherited handler. While designing, just
    // the name is stored, since the handler's code need not exist in the running program;
    // otherwise a name the root does not know ends the read.
    TMethodRef ref;
    if (!v.IsIdent("nil")) {
      ref.Name = v.Text;
      if (!fDesigning) {
        // Handlers are methods of the stream's root, also for the components of a frame
        // instance on it (the frame's own resource binds to the frame, its root).
        ref.Data = fRoot;
        ref.Code = fRoot->MethodAddress(v.Text);
        if (!ref.Code.has_value())
          Fail(v.Line, "Method " + v.Text + " not found in " + fRoot->ClassName() + " (" + path + ")");
      }
    }
    Guard(v.Line, path, [&] { info.SetMethod(instance, ref); });
  }

  // The stream's items replace those already there; they are not merged. EndUpdate must match
  // BeginUpdate on the error path too, or the collection would stay in its updating state.
  void ReadCollection(TObject* instance, const TPropInfo& info, const TDfmProperty& prop, TComponent* lookupRoot,
                      const std::string& path) {
    auto* collection = dynamic_cast<TCollection*>(info.GetObject(instance));
    if (collection == nullptr) Fail(prop.Value.Line, path + " is not a collection");
    collection->BeginUpdate();
    try {
      collection->Clear();
      int index = 0;
      for (const TDfmItem& item : prop.Value.Items) {
        TCollectionItem* made = nullptr;
        Guard(item.Line, path, [&] { made = collection->Add(); });
        // Items are not components, so references inside them are still looked up from the
        // surrounding scope. The index goes into messages, as in Grid1.Columns[0].Title.
        ReadProperties(made, item.Properties, lookupRoot, path + "[" + std::to_string(index++) + "]");
      }
    } catch (...) {
      collection->EndUpdate();
      throw;
    }
    collection->EndUpdate();
  }

  // The nearest scope is searched first, then the stream's root. Within a scope a component of
  // that name comes before the scope itself. The two may be the same component, in which case the
  // second pass finds nothing new.
  TComponent* Resolve(const std::string& reference, TComponent* lookupRoot) {
    size_t dot = reference.find('.');
    if (dot == std::string::npos) {
      for (TComponent* scope : {lookupRoot, fRoot}) {
        if (TComponent* c = scope->FindComponent(reference)) return c;
        if (!scope->Name().empty() && SameText(scope->Name(), reference)) return scope;
      }
      return nullptr;
    }
    // Split at the first dot. Once a scope's own name or a component in it matches the part before
    // the dot, the answer found there is final, even when it is null. A.B.C is not searched inside
    // a component A; unless a scope itself is called A, it goes to FindGlobalComponent as A and
    // B.C.
    std::string module = reference.substr(0, dot), name = reference.substr(dot + 1);
    for (TComponent* scope : {lookupRoot, fRoot}) {
      if (!scope->Name().empty() && SameText(scope->Name(), module)) return scope->FindComponent(name);
      // A component of a frame instance on this form: Frame1.Button1.
      if (TComponent* inner = scope->FindComponent(module))
        if (name.find('.') == std::string::npos) return inner->FindComponent(name);
    }
    if (fOptions.FindGlobalComponent) return fOptions.FindGlobalComponent(module, name);
    return nullptr;
  }

  void ResolveReferences() {
    for (const Fixup& f : fFixups) {
      TComponent* target = Resolve(f.reference, f.lookupRoot);
      // An unknown name does not end the read: the module it names may not be loaded yet. The text
      // is kept on the instance and the reference is listed in the result, so the caller can try
      // again.
      if (target == nullptr) {
        f.instance->SetExtraProp(f.prop->Name, Variant(f.reference));
        fResult.Unresolved.push_back({f.instance, f.prop->Name, f.reference, f.line});
        continue;
      }
      try {
        f.prop->SetObject(f.instance, target);
      } catch (const Exception& e) {
        // A component of a guessed class may be what the property takes: nothing says
        // it is not. The reference is kept as written.
        if (Guessed(target)) {
          f.instance->SetExtraProp(f.prop->Name, Variant(f.reference));
          fResult.Unresolved.push_back({f.instance, f.prop->Name, f.reference, f.line});
          continue;
        }
        RefusedReference(f, target, e);
      }
      // Drops text kept under this property when an earlier read could not resolve it; otherwise
      // the old reference would remain beside the assigned one.
      f.instance->RemoveExtraProp(f.prop->Name);
      // Points into fFixups, which must not grow from here on; its last additions were made while
      // the properties were read.
      fApplied.push_back(&f);
    }
  }

  [[noreturn]] void RefusedReference(const Fixup& f, const TComponent* target, const Exception& e) {
    std::string cls = target->ClassName();
    TClass wanted = f.prop->PropClass();
    // If the class fits, or the wanted class is unknown, the setter had another reason and its own
    // message is passed on. Otherwise the message names both classes, with the caller's advice on
    // the target's class if there is any.
    if (wanted == nullptr || target->InheritsFrom(wanted)) Fail(f.line, "Error reading " + f.path + ": " + e.Message());
    std::string message = "Invalid value for " + f.path + ": " + f.reference + " is a " + cls +
                          ", which is not a " + wanted->ClassName();
    if (fOptions.ClassAdvice) message += "; " + fOptions.ClassAdvice(cls);
    Fail(f.line, message);
  }

  // Undoes what this read did that outlives it: references and fields pointing at the
  // components it made, the components themselves, the loading state it set.
  void Rollback(const std::string& oldRootName, bool rootWasLoading) {
    // References and fields are cleared before the components are freed, so that their setters run
    // while the targets still exist. Exceptions are swallowed here and at the renaming below
    // because Run is about to throw the original error again, which must not be replaced.
    for (const Fixup* f : fApplied) {
      try {
        f->prop->SetObject(f->instance, nullptr);
      } catch (...) {
      }
    }
    for (auto& [owner, field] : fFields) (*field)(owner, nullptr);
    // Last made first: children go before their parents and frames.
    for (auto it = fResult.Created.rbegin(); it != fResult.Created.rend(); ++it) (*it)->Free();
    const std::unordered_set<TComponent*> made(fResult.Created.begin(), fResult.Created.end());
    auto created = [&](TComponent* c) { return made.count(c) != 0; };
    for (TComponent* c : fStarted) {
      if (created(c) || (c == fRoot && rootWasLoading)) continue;
      c->TComponent::Loaded();  // clears the state only; the component's own Loaded does not run
    }
    try {
      if (fRoot->Name() != oldRootName) fRoot->SetName(oldRootName);
    } catch (...) {
    }
  }

  const TDfmSyntax& fSyntax;
  TComponent* fRoot;
  const TDfmReadOptions& fOptions;
  std::string fFile;
  bool fDesigning = false;
  TDfmReadResult fResult;
  std::vector<TComponent*> fLoaded;   // root, then created and changed components, in order
  std::unordered_set<TComponent*> fLoadedSet;
  std::vector<TComponent*> fStarted;  // those this read put into the loading state
  std::vector<Fixup> fFixups;
  std::vector<const Fixup*> fApplied;
  std::vector<std::pair<TComponent*, const TFieldSetter*>> fFields;
};

}  // namespace

// ---- Entry points ---------------------------------------------------------------------

TDfmSyntax LoadDfmSyntax(std::string_view bytes, const std::string& fileName) {
  if (IsBinaryDfm(bytes)) return ParseBinaryDfm(bytes, fileName);
  return ParseDfm(bytes, fileName);
}

TDfmReadResult ReadDfm(const TDfmSyntax& syntax, TComponent* root, const TDfmReadOptions& options) {
  // Checked before the reader is built, since its constructor already uses the root.
  if (root == nullptr) throw EReadError("No component to read the form file into");
  TReader reader(syntax, root, options);
  return reader.Run();
}

TDfmReadResult ReadDfm(std::string_view bytes, TComponent* root, const TDfmReadOptions& options) {
  TDfmSyntax syntax = LoadDfmSyntax(bytes, options.FileName);
  return ReadDfm(syntax, root, options);
}

std::string ReadDfmBytes(const std::string& path) { return ReadFileBytes(path); }

// The options are taken by value, so the path can be filled in for messages without touching the
// caller's copy.
TDfmReadResult ReadDfmFile(const std::string& path, TComponent* root, TDfmReadOptions options) {
  if (options.FileName.empty()) options.FileName = path;
  std::string bytes = ReadDfmBytes(path);
  return ReadDfm(std::string_view(bytes), root, options);
}

namespace {

std::string RootClassNameOf(std::string_view bytes);

}  // namespace

std::string DfmRootClassName(std::string_view bytes) {
  // A text form names its root's class in its first lines: from those alone when they are
  // plain ASCII, which every encoding reads alike (the lexer would otherwise look over the
  // whole file for its code page), else, or when they do not tell, from the whole file.
  constexpr size_t kHead = 4096;
  // The head ends after the last line break at or before offset 4096, so no token is cut in two.
  // With a break at offset 4090 it has 4091 bytes; with none it is empty and the whole file is
  // used.
  if (bytes.size() > kHead) {
    const size_t end = bytes.rfind('\n', kHead);
    const std::string_view head = bytes.substr(0, end == std::string_view::npos ? 0 : end + 1);
    // Bytes from 0x80 up fail whether char is signed (they are negative) or not (they exceed
    // 0x7F). A zero byte fails as well.
    const bool ascii = std::all_of(head.begin(), head.end(), [](char c) { return c > 0 && c < 0x7F; });
    if (!head.empty() && ascii && !IsBinaryDfm(bytes))
      if (std::string name = RootClassNameOf(head); !name.empty()) return name;
  }
  return RootClassNameOf(bytes);
}

namespace {

// Reads just the first few tokens: "object Form1: TForm1" gives TForm1, while "object TPage",
// without a colon, gives TPage. The keyword may be whatever identifier stands there. Failures give
// an empty string, which makes DfmRootClassName go on from the head to the whole file.
std::string RootClassNameOf(std::string_view bytes) {
  try {
    if (IsBinaryDfm(bytes)) {
      TDfmSyntax syntax = ParseBinaryDfm(bytes);
      return syntax.Root ? syntax.Root->ClassName : "";
    }
    TDfmLexer lexer(bytes, "");
    TDfmToken keyword = lexer.Next();
    if (keyword.Kind != TDfmTokenKind::Identifier) return "";
    TDfmToken first = lexer.Next();
    if (first.Kind != TDfmTokenKind::Identifier) return "";
    TDfmToken colon = lexer.Next();
    if (colon.Kind == TDfmTokenKind::Symbol && colon.Symbol == ':') {
      TDfmToken cls = lexer.Next();
      return cls.Kind == TDfmTokenKind::Identifier ? cls.Text : "";
    }
    return first.Text;
  } catch (const Exception&) {
    return "";
  }
}

}  // namespace

// Works in three passes: hold alignment on the controls and their parents, call Loaded on the
// components, release alignment. Sizes thus settle once, after the last Loaded, and not after each
// one. A failing component does not stop the others, because they still have to leave the loading
// state and the held controls must be released; the first exception is thrown at the end.
void NotifyLoaded(const std::vector<TComponent*>& components) {
  // Parents first (the stream's order), so that a child container aligns after its parent
  // has given it its size.
  std::vector<TWinControl*> held;
  std::unordered_set<TWinControl*> seen;
  // The set gives each control a single DisableAlign, matched by the single EnableAlign in the
  // last pass, although a parent turns up once for each of its children.
  auto hold = [&](TWinControl* win) {
    if (win != nullptr && seen.insert(win).second) {
      win->DisableAlign();
      held.push_back(win);
    }
  };
  for (TComponent* c : components)
    if (auto* control = dynamic_cast<TControl*>(c)) {
      // The parent need not be in the list itself, for example when components are read into a
      // control that was loaded earlier.
      hold(control->Parent());
      hold(dynamic_cast<TWinControl*>(control));
    }
  std::exception_ptr failure;
  for (TComponent* c : components) {
    try {
      c->Loaded();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  for (TWinControl* win : held) {
    try {
      win->EnableAlign();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

const TPropInfo* DfmPropertyOf(TClass cls, const std::string& name) {
  const TPropInfo* info = GetPropInfo(cls, name);
  // A component's name comes from the object's header and not from a property, so TComponent's
  // Name is hidden. Comparing the entries and not the spelling leaves other properties called
  // Name, such as a font's, within reach.
  if (info != nullptr && info == GetPropInfo(TComponent::StaticClass(), "Name")) return nullptr;
  return info;
}

namespace {
std::vector<TClass>& ChildOwnerClasses() {
  static auto* classes = new std::vector<TClass>();
  return *classes;
}
}  // namespace

void RegisterDfmChildOwnerClass(TClass cls) {
  // A class whose ancestor is registered is covered already, because the lookup goes by
  // inheritance.
  if (cls != nullptr && !DfmClassOwnsChildren(cls)) ChildOwnerClasses().push_back(cls);
}

bool DfmClassOwnsChildren(TClass cls) {
  for (TClass owner : ChildOwnerClasses())
    if (cls->InheritsFrom(owner)) return true;
  return false;
}

// Registering the same name again for a class replaces the entry in its place, so the order of the
// list stays as it was.
void RegisterDfmDefinedProperty(TClass cls, TDfmDefinedProperty property) {
  auto& list = DefinedProperties()[cls];
  for (TDfmDefinedProperty& existing : list)
    if (SameText(existing.Name, property.Name)) {
      existing = std::move(property);
      return;
    }
  // The list may move its entries when it grows, so pointers obtained from the lookups below
  // should not be kept across a registration.
  list.push_back(std::move(property));
}

const TDfmDefinedProperty* FindDfmDefinedProperty(TClass cls, const std::string& name) {
  auto& table = DefinedProperties();
  if (table.empty()) return nullptr;
  // Goes from the class up to its ancestors, so a definition on a descendant hides one of the same
  // name further up.
  for (TClass c = cls; c != nullptr; c = c->ClassParent()) {
    auto it = table.find(c);
    if (it == table.end()) continue;
    for (const TDfmDefinedProperty& p : it->second)
      if (SameText(p.Name, name)) return &p;
  }
  return nullptr;
}

std::vector<const TDfmDefinedProperty*> DfmDefinedProperties(TClass cls) {
  std::vector<TClass> chain;
  for (TClass c = cls; c != nullptr; c = c->ClassParent()) chain.push_back(c);
  std::vector<const TDfmDefinedProperty*> result;
  auto& table = DefinedProperties();
  // Runs from the root class down, so ancestors' properties come first. A redefinition removes the
  // ancestor's entry and is added at the end: if the base has A and B and the descendant defines A
  // again, the result is B, then the descendant's A.
  for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
    auto it = table.find(*c);
    if (it == table.end()) continue;
    for (const TDfmDefinedProperty& p : it->second) {
      std::erase_if(result, [&](const TDfmDefinedProperty* q) { return SameText(q->Name, p.Name); });
      result.push_back(&p);
    }
  }
  return result;
}

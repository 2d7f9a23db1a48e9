// The IDE's tools interfaces: what a package reaches through BorlandIDEServices.
//
// Everything starts from the global service reference BorlandIDEServices. The IDE (the
// host) sets it when it starts and empties it when it shuts down; without an IDE it is
// empty. Each service is obtained by interface query:
//
//   IPtr<IOTAServices> services = IntfCast<IOTAServices>(BorlandIDEServices);
//
// IntfCast on an empty reference gives empty; on an object that lacks the interface it
// raises EIntfCastError. Supports<I>(p) is the optional query: empty when missing (the
// one query the package makes that way is IOTAFormEditor on a file editor).
//
// All calls happen on the IDE's main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtl/interfaces.h"
#include "rtl/variant.h"

class TComponent;
class TPersistent;
class TMainMenu;

struct IOTAModule;
struct IOTAProject;
struct IOTAEditor;
struct IOTAFormEditor;
struct IOTAComponent;
struct IDesigner;

// What happened to the file a FileNotification names (the host sends none yet).
enum class TOTAFileNotification { Opening, Opened, Closing };

// ---- Notifiers --------------------------------------------------------------------

struct IOTANotifier : IInterface {
  RTL_INTERFACE(IOTANotifier, IInterface, "{7F3B62B3-61CC-4D9A-995F-B4AFF1CE3A52}")
  virtual void AfterSave() = 0;
  virtual void BeforeSave() = 0;
  virtual void Destroyed() = 0;
  virtual void Modified() = 0;
};

// Told of file events and of every compile.
struct IOTAIDENotifier : IOTANotifier {
  RTL_INTERFACE(IOTAIDENotifier, IOTANotifier, "{BC338AAD-21E7-47F4-87DF-3CB63C0F5F02}")
  virtual void FileNotification(TOTAFileNotification notifyCode, const std::string& fileName, bool& cancel) = 0;
  virtual void BeforeCompile(const IPtr<IOTAProject>& project, bool& cancel) = 0;
  virtual void AfterCompile(bool succeeded) = 0;
};

// The later form: compiles also say whether they are code-insight (background) compiles.
// The IDE calls these forms on a notifier that offers this interface, the older ones on
// a notifier that offers only IOTAIDENotifier.
struct IOTAIDENotifier50 : IOTAIDENotifier {
  RTL_INTERFACE(IOTAIDENotifier50, IOTAIDENotifier, "{1B16462C-FE49-4884-A3E3-A3A7493EF071}")
  using IOTAIDENotifier::AfterCompile;
  using IOTAIDENotifier::BeforeCompile;
  virtual void BeforeCompile(const IPtr<IOTAProject>& project, bool isCodeInsight, bool& cancel) = 0;
  virtual void AfterCompile(bool succeeded, bool isCodeInsight) = 0;
};

// Base of notifiers: a reference-counted object whose notifier methods all do nothing.
// It answers queries for IOTANotifier, IOTAIDENotifier and IOTAIDENotifier50; a
// descendant overrides the methods it acts on:
//
//   class TMyEvents : public TNotifierObject {
//     RTL_DECLARE_CLASS(TMyEvents, TNotifierObject)
//   public:
//     void BeforeCompile(const IPtr<IOTAProject>& p, bool insight, bool& cancel) override;
//   };
//
// Like every interfaced object it lives as long as someone holds an interface to it:
// hand it over as IPtr<IOTAIDENotifier>(new TMyEvents) and keep no raw pointer.
class TNotifierObject : public TInterfacedObject, public IOTAIDENotifier50 {
  RTL_DECLARE_CLASS(TNotifierObject, TInterfacedObject)
public:
  TNotifierObject() = default;
  RTL_IMPLEMENT_IINTERFACE(TNotifierObject, IOTAIDENotifier50)

  void AfterSave() override {}
  void BeforeSave() override {}
  void Destroyed() override {}
  void Modified() override {}
  void FileNotification(TOTAFileNotification, const std::string&, bool&) override {}
  void BeforeCompile(const IPtr<IOTAProject>&, bool&) override {}
  void AfterCompile(bool) override {}
  void BeforeCompile(const IPtr<IOTAProject>&, bool, bool&) override {}
  void AfterCompile(bool, bool) override {}
};

// ---- Services ---------------------------------------------------------------------

struct IOTAServices : IInterface {
  RTL_INTERFACE(IOTAServices, IInterface, "{74953E93-2ED8-4A45-8336-B240E4ED2969}")
  // The IDE holds the notifier (one reference) until RemoveNotifier. The index is never -1.
  virtual int AddNotifier(const IPtr<IOTAIDENotifier>& notifier) = 0;
  // Lets the notifier of that index go; an unknown index is ignored.
  virtual void RemoveNotifier(int index) = 0;
  // The IDE's key in the current user's registry ("Software\Borland\Delphi\6.0").
  virtual std::string GetBaseRegistryKey() = 0;
};

// Native services: live objects of the IDE's own component library.
struct INTAServices : IInterface {
  RTL_INTERFACE(INTAServices, IInterface, "{B94D6851-B123-43CE-A423-A0705252F8A7}")
  // The IDE's live main menu; its top-level items accept inserted and removed items.
  virtual TMainMenu* GetMainMenu() = 0;
};

struct IOTAModuleServices : IInterface {
  RTL_INTERFACE(IOTAModuleServices, IInterface, "{775DE09F-0361-49E3-8B81-CE4BFE096700}")
  // The module of the active editor window; empty when nothing is open.
  virtual IPtr<IOTAModule> CurrentModule() = 0;
  virtual int GetModuleCount() = 0;
  // Module by index from 0, in the IDE's order (the order of opening); empty out of range.
  virtual IPtr<IOTAModule> GetModule(int index) = 0;
  // The open module of that file (full name), or empty.
  virtual IPtr<IOTAModule> FindModule(const std::string& fileName) = 0;
  // The project open in the IDE, or empty.
  virtual IPtr<IOTAProject> GetActiveProject() = 0;
  // Saves every modified module; false when one could not be saved.
  virtual bool SaveAll() = 0;
};

// ---- Modules and editors ----------------------------------------------------------

struct IOTAModule : IInterface {
  RTL_INTERFACE(IOTAModule, IInterface, "{68043DA0-10D3-479C-958A-9C4C7E19E363}")
  // Full file name: the project file, or the unit's source file.
  virtual std::string GetFileName() = 0;
  // The editors of its files: a unit's source editor first, then its form editor when it
  // has a form; a project's source editor.
  virtual int GetModuleFileCount() = 0;
  // Editor by index from 0; empty out of range.
  virtual IPtr<IOTAEditor> GetModuleFileEditor(int index) = 0;
  // Writes the module's modified files under their present names (changeName false) or,
  // with forceSave, every file that has changes without asking. True when all were written.
  virtual bool Save(bool changeName, bool forceSave) = 0;
  // Closes the module; false when it cannot be closed.
  virtual bool Close() = 0;
  // Activates the module: it becomes the current module.
  virtual void Show() = 0;
};

// A project module; its file editor is the project source.
struct IOTAProject : IOTAModule {
  RTL_INTERFACE(IOTAProject, IOTAModule, "{03FAA604-1D17-46E3-B64E-7043B8CBCA3B}")
  // The files of its units ("Unit1.pas"), full names, in the order of the uses clause.
  virtual std::vector<std::string> GetUnitFileNames() = 0;
};

// One file of a module. Offers IOTAFormEditor (optional query) when it edits a form or
// data module.
struct IOTAEditor : IInterface {
  RTL_INTERFACE(IOTAEditor, IInterface, "{68A26B18-F1A6-4117-87AB-8AD733CEB14A}")
  virtual std::string GetFileName() = 0;
  virtual IPtr<IOTAModule> GetModule() = 0;
  // Flags the file (and so its module) as changed: the next Save writes it.
  virtual void MarkModified() = 0;
  virtual bool GetModified() = 0;
  // Brings the editor to the front; its module becomes the current module.
  virtual void Show() = 0;
};

// The designer's handle on a designed component. Offers INTAComponent.
struct IOTAComponent : IInterface {
  RTL_INTERFACE(IOTAComponent, IInterface, "{751BC8F8-1EF5-45F2-9391-660E8834EEBF}")
  // The component's class name.
  virtual std::string GetComponentType() = 0;
  // The component's parent control, or its owner when it is not a control; empty for the root.
  virtual IPtr<IOTAComponent> GetParent() = 0;
  virtual bool IsTControl() = 0;
  // Published properties, in the class's order.
  virtual int GetPropCount() = 0;
  virtual std::string GetPropName(int index) = 0;
  // Reads a published property (enumerations and sets as text); false when unknown.
  virtual bool GetPropValueByName(const std::string& name, Variant& value) = 0;
  // Sets a published property as the designer does. "Name" renames the component with
  // every effect of a rename in the designer. False when the designer refuses the value
  // (the reason is kept as the designer's message); nothing has changed then.
  virtual bool SetPropByName(const std::string& name, const Variant& value) = 0;
  // The components it owns (a form's components, a frame's inner components).
  virtual int GetComponentCount() = 0;
  virtual IPtr<IOTAComponent> GetComponent(int index) = 0;
  // Selects the component in its designer; with addToSelection false it becomes the only
  // selected component.
  virtual bool Select(bool addToSelection) = 0;
};

// The live component behind a designer's handle.
struct INTAComponent : IInterface {
  RTL_INTERFACE(INTAComponent, IInterface, "{AE456DE9-2A22-4DA1-861C-FCC93DCD1FA0}")
  virtual TComponent* GetComponent() = 0;
};

struct IOTAFormEditor : IOTAEditor {
  RTL_INTERFACE(IOTAFormEditor, IOTAEditor, "{71C58907-2100-41C7-80C8-9859FFCFB7FF}")
  // The designed form or data module.
  virtual IPtr<IOTAComponent> GetRootComponent() = 0;
  // A component of the form by name (letter case ignored); empty when there is none.
  virtual IPtr<IOTAComponent> FindComponent(const std::string& name) = 0;
  virtual int GetSelCount() = 0;
  virtual IPtr<IOTAComponent> GetSelComponent(int index) = 0;
};

// The form's designer, native side.
struct INTAFormEditor : IInterface {
  RTL_INTERFACE(INTAFormEditor, IInterface, "{4732B752-53EA-4102-BEA5-C117E58B6F6F}")
  virtual IPtr<IDesigner> GetFormDesigner() = 0;
};

// The designer of one form.
struct IDesigner : IInterface {
  RTL_INTERFACE(IDesigner, IInterface, "{EF3D6339-6E27-40C0-9003-18D399A5054D}")
  // Tells the designer that the form changed (marks its module modified).
  virtual void Modified() = 0;
  // The designed form or data module.
  virtual TComponent* GetRoot() = 0;
  // A component of the form by name (letter case ignored), or null.
  virtual TComponent* GetComponent(const std::string& name) = 0;
  // Makes the component the only selection (null clears the selection).
  virtual void SelectComponent(TPersistent* instance) = 0;
  virtual void ClearSelection() = 0;
  virtual int GetSelectionCount() = 0;
  virtual TPersistent* GetSelection(int index) = 0;
  // Whether the name is a valid, free name for a new component of the form.
  virtual bool IsComponentNameFree(const std::string& name) = 0;
};

// ---- Keyboard ---------------------------------------------------------------------

using TOTAShortCut = uint16_t;
// What a key procedure did with the key: left it, took it, or passed it on to the next
// binding of the same key.
enum class TKeyBindingResult { Unhandled, Handled, PassOn };
// A key procedure: called with the pressed shortcut; sets the result.
using TKeyBindingProc = std::function<void(TOTAShortCut key, TKeyBindingResult& result)>;

struct IOTAKeyBindingServices : IInterface {
  RTL_INTERFACE(IOTAKeyBindingServices, IInterface, "{5F0E605E-1666-45D8-A3F9-AA33C093D225}")
  // Binds the shortcuts to the key procedure or, with none, to the menu item of that name.
  virtual void AddKeyBinding(const std::vector<TOTAShortCut>& keys, const TKeyBindingProc& keyProc, void* context,
                             int flags, const std::string& keyboard, const std::string& menuItemName) = 0;
};

// A keyboard binding a package installs; the IDE hands it its key-binding services.
struct IOTAKeyboardBinding : IOTANotifier {
  RTL_INTERFACE(IOTAKeyboardBinding, IOTANotifier, "{66BAA202-EC44-4376-8A4A-DAE0AB280E14}")
  virtual std::string GetDisplayName() = 0;
  virtual std::string GetName() = 0;
  virtual void BindKeyboard(const IPtr<IOTAKeyBindingServices>& bindingServices) = 0;
};

struct IOTAKeyboardServices : IInterface {
  RTL_INTERFACE(IOTAKeyboardServices, IInterface, "{94021E54-5890-4086-AD3B-23E992DD6363}")
  // Calls the binding's BindKeyboard with the IDE's key-binding services; the index is never -1.
  virtual int AddKeyboardBinding(const IPtr<IOTAKeyboardBinding>& binding) = 0;
  virtual void RemoveKeyboardBinding(int index) = 0;
};

// ---- The service reference --------------------------------------------------------

// Set by the IDE for as long as it runs; empty without an IDE. One object behind it
// answers every service query above.
extern IPtr<IInterface> BorlandIDEServices;

// The IDE the host plays: the one object behind BorlandIDEServices. It keeps the open
// modules (projects, units and their forms), the notifiers packages register, the main
// menu, the keyboard bindings, and fires the compile notifications.
//
// A session (TIdeSession) creates it, sets BorlandIDEServices for its lifetime and shuts
// it down at the end: modules closed, notifiers let go, the reference emptied. Start-up
// code (the package loader) runs inside a session; everything it registers is let go
// when the session ends. Packages are unloaded before the session ends: the notifiers
// and bindings they leave behind are objects of their code.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "toolsapi/toolsapi.h"

class TMainMenu;
class TMenuItem;

namespace zorv {

class TModule;
class TFormEditor;
class TIde;
class TFormClasses;
class TDesignedForm;

struct TIdeOptions {
  // What compiling a project does beyond the notifications; true when it succeeded.
  // Unset: nothing, and the compile succeeds.
  std::function<bool(TModule& project)> Compiler;
  // Extra class catalogue files (the standard catalogue is always installed).
  std::vector<std::string> CatalogueFiles;
  // Asked for a file to open by File > Open (empty: none chosen).
  std::function<std::string()> ChooseFile;
  // Told every designer message (a refused rename, a form that could not be saved).
  std::function<void(const std::string& message)> OnMessage;
};

// A shortcut bound to a menu item by a keyboard binding.
struct TKeyBinding {
  TOTAShortCut ShortCut = 0;
  std::string MenuItemName;
  TKeyBindingProc KeyProc;
  int Flags = 0;
};

class TIde : public TInterfacedObject,
             public IOTAServices,
             public INTAServices,
             public IOTAModuleServices,
             public IOTAKeyboardServices {
public:
  RTL_IMPLEMENT_IINTERFACE(TIde, IOTAServices, INTAServices, IOTAModuleServices, IOTAKeyboardServices)

  explicit TIde(TIdeOptions options = {});
  ~TIde() override;

  // IOTAServices
  int AddNotifier(const IPtr<IOTAIDENotifier>& notifier) override;
  void RemoveNotifier(int index) override;
  std::string GetBaseRegistryKey() override;
  // INTAServices
  TMainMenu* GetMainMenu() override;
  // IOTAModuleServices
  IPtr<IOTAModule> CurrentModule() override;
  int GetModuleCount() override;
  IPtr<IOTAModule> GetModule(int index) override;
  IPtr<IOTAModule> FindModule(const std::string& fileName) override;
  IPtr<IOTAProject> GetActiveProject() override;
  bool SaveAll() override;
  // IOTAKeyboardServices
  int AddKeyboardBinding(const IPtr<IOTAKeyboardBinding>& binding) override;
  void RemoveKeyboardBinding(int index) override;

  // ---- The host's side ----
  // Opens a project (.dpr, with the units its uses clause lists), a unit (.pas, with its
  // form) or a form (.dfm, as its unit). An open file's module is activated instead.
  // The module opened becomes the current module. Raises EInOutError or EFOpenError
  // when the file cannot be read. A unit whose form cannot be read opens without it
  // (a designer message tells why).
  TModule& Open(const std::string& fileName);
  // Which units a project opens from here on (its own opening and OpenProjectUnits):
  // those the filter accepts; unset, all. A batch spread over workers opens a project
  // without its units, then each worker only its own.
  void SetUnitFilter(std::function<bool(const std::string& unitFile)> filter) { fUnitFilter = std::move(filter); }
  // Opens the units the project lists that are not open yet (as opening it does); with
  // only, those of its units (as the project lists them, in its order).
  void OpenProjectUnits(TModule& project, const std::vector<std::string>* only = nullptr);
  // Looks once at every open project's units for the classes they declare (else done on
  // the first lookup of a class over a project's units).
  void IndexProjectClasses();
  // Makes the module the current one.
  void Activate(TModule* module);
  // Closes one module (the current module becomes the last opened one still open).
  void Close(TModule* module);
  void CloseAll();
  const std::vector<TModule*>& Modules() const { return fModuleList; }

  // While one lives, a run of renames (zorv rename) finds once which open forms a rename
  // can reach, not by a walk over every open form's components for each rename. Renaming
  // changes no reference and no inheritance, so what was found holds until a module opens
  // or closes or a designer sets a property other than a name.
  class TRenameBatch {
  public:
    explicit TRenameBatch(TIde& ide);
    ~TRenameBatch();
    TRenameBatch(const TRenameBatch&) = delete;
    TRenameBatch& operator=(const TRenameBatch&) = delete;

  private:
    TIde& fIde;
  };
  // The open modules a rename on the form can reach, in the order opened.
  struct TRenameReach {
    // Modules whose form has inherited components (an inheriting form, a placed frame).
    std::vector<TModule*> Heirs;
    // Modules whose form refers to a component of the form, or keeps a reference to it as
    // text ("Module.Name").
    std::vector<TModule*> Referrers;
  };
  // Null outside a batch of renames: any open module may be reached.
  std::optional<TRenameReach> RenameReach(const TDesignedForm& form);
  // A designer changed a reference: what a batch of renames found is found again.
  void ReferencesChanged();
  // Within a batch of renames (null outside one), found once a form: its components (a
  // batch of renames frees none).
  const std::set<const TComponent*>* RenameMembers(const TDesignedForm& form);
  // Within a batch of renames (null outside one), found once a form: its components that
  // keep texts (KeepsTexts), in the form's order. A rename adds no kept text.
  const std::vector<TComponent*>* KeepingTexts(const TDesignedForm& form);
  // Within a batch of renames (null outside one), found once a form: where its components
  // name each event handler, by the handler's name in upper case, in the form's order.
  // Who renames handlers through it moves their entries to the new name.
  using THandlerUses = std::map<std::string, std::vector<std::pair<TComponent*, const TPropInfo*>>>;
  THandlerUses* HandlerUses(const TDesignedForm& form);
  // Handlers of the form were renamed another way: its uses are found again.
  void HandlersChanged(const TDesignedForm& form);

  TModule* Current() const { return fCurrent; }
  // The project opened (the first .dpr), or null.
  TModule* Project() const { return fProject; }
  // The open projects that list the unit (its .pas), in the order opened.
  std::vector<TModule*> ProjectsOf(const std::string& unitFile) const;
  // The open module of that file (a unit's .pas or .dfm, a project's .dpr), or null.
  TModule* Find(const std::string& fileName) const;

  // Compiles the active project: BeforeCompile on every notifier in the order added (the
  // three-argument form on notifiers that offer it), the compiler when none cancelled,
  // then AfterCompile on every notifier. A code-insight compile tells only the notifiers
  // that offer the later interface. False when cancelled or the compiler failed.
  bool Compile(bool codeInsight = false);
  int NotifierCount() const { return static_cast<int>(fNotifiers.size()); }

  // Designer messages, in order; the last is the reason of the last refusal.
  void Message(const std::string& text);
  const std::vector<std::string>& Messages() const { return fMessages; }

  // The main menu with the IDE's top-level items and the host's commands on them.
  TMenuItem* FindMenuItem(const std::string& name) const;
  // Runs the menu item bound to the shortcut; false when none is bound.
  bool PressShortCut(TOTAShortCut shortCut);
  const std::vector<TKeyBinding>& KeyBindings() const { return fKeyBindings; }

  // The component "Name" on the open module whose designed root is named module, for
  // references between forms (DM.dsCustomers); null when not open. From the unit
  // fromFile, a module of its own project is taken first, and one only of other projects
  // never: programs open side by side often have modules of one name.
  TComponent* FindGlobalComponent(const std::string& module, const std::string& name,
                                  const std::string& fromFile = "") const;
  // Whether a form of the unit fromFile may refer to the module's components: they share
  // a project, or one of them is in none.
  bool MayRefer(const std::string& fromFile, TModule* to) const;

  const TIdeOptions& Options() const { return fOptions; }

  // Called by the session: closes everything and lets the notifiers go.
  void Shutdown();

private:
  friend class TModule;
  TModule& OpenUnit(const std::string& pasFile, const std::string& dfmFile);
  // listedUnits: the units a Lazarus project file lists, in place of the program's uses.
  TModule& OpenProject(const std::string& dprFile, const std::vector<std::string>* listedUnits = nullptr);
  // Why the form cannot open beside the open ones: a form of one of its unit's projects
  // has a class of the same name. Empty when none has.
  std::string FormClassClash(const std::string& pasFile, const std::string& dfmFile, TClass rootClass) const;
  void Adopt(TModule* module);
  static std::vector<std::string> FullNames(TModule* module);
  // For each open form, the other open forms with a component referring to one of its
  // components.
  using TReferrers = std::map<const TDesignedForm*, std::set<const TDesignedForm*>>;
  TReferrers Referrers() const;
  // referrers null: every open form may refer to the closing module's form.
  void Close(TModule* module, const TReferrers* referrers);
  void BuildMainMenu();
  void DestroyMainMenu();

  TIdeOptions fOptions;
  std::function<bool(const std::string& unitFile)> fUnitFilter;
  std::vector<std::pair<int, IPtr<IOTAIDENotifier>>> fNotifiers;
  int fNextNotifier = 0;
  std::vector<IPtr<IOTAModule>> fModules;  // holds them
  std::vector<TModule*> fModuleList;       // the same, as the host's objects
  // The open modules by the full names of their files (Find, without a walk over them all).
  std::map<std::string, std::vector<TModule*>> fByFullName;
  // The open projects by the full names of the units they list.
  std::map<std::string, std::vector<TModule*>> fProjectsByUnit;
  TModule* fCurrent = nullptr;
  TModule* fProject = nullptr;
  std::unique_ptr<TFormClasses> fClasses;
  std::vector<int> fKeyBindingOwners;  // the keyboard binding each key binding came from
  std::vector<std::string> fMessages;
  TMainMenu* fMainMenu = nullptr;  // owned; built by BuildMainMenu, freed by DestroyMainMenu
  std::vector<std::pair<int, IPtr<IOTAKeyboardBinding>>> fKeyboardBindings;
  int fNextKeyboardBinding = 0;
  std::vector<TKeyBinding> fKeyBindings;
  bool fShutDown = false;
  // Found on the first rename of a batch of renames; reset by what may change it.
  struct TRenameIndex;
  int fRenameBatches = 0;
  std::unique_ptr<TRenameIndex> fRenameIndex;
};

// The IDE for as long as the session lives: BorlandIDEServices is set to it.
class TIdeSession {
public:
  explicit TIdeSession(TIdeOptions options = {});
  ~TIdeSession();
  TIdeSession(const TIdeSession&) = delete;
  TIdeSession& operator=(const TIdeSession&) = delete;

  TIde& Ide() const { return *fIde; }
  // The session running now, or null.
  static TIdeSession* Active();

private:
  TIde* fIde;  // held by BorlandIDEServices and by fHold
  IPtr<IOTAServices> fHold;
};

}  // namespace zorv

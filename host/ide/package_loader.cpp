#include "host/ide/package_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "host/ide/package_stamp.h"
#include "rtl/exceptions.h"
#include "rtl/file_locks.h"
#include "vcl/widgetset.h"
#include "rtl/paths.h"
#include "rtl/registry.h"
#include "rtl/strings.h"
#include "rtl/text.h"

namespace zorv {
namespace {

using EntryStep = void (*)();
using DescriptionQuery = const char* (*)();
using UnitObserver = void (*)(const char* unit, int starting, void* context);
using ObserverSetter = void (*)(UnitObserver observer, void* context);

// Two spellings of one file compare equal.
std::string SamePathKey(const std::string& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  if (error) return std::filesystem::absolute(path).lexically_normal().string();
  return canonical.string();
}

// The package's name: its file name without the extension, the same whatever the case.
std::string PackageName(const std::string& path) { return ChangeFileExt(ExtractFileName(path), ""); }

// A package file opened, its entry points found.
struct PackageFile {
  void* Handle = nullptr;
  std::string Description;
  EntryStep Initialize = nullptr;
  EntryStep Finalize = nullptr;
  EntryStep Register = nullptr;
  ObserverSetter SetObserver = nullptr;
};

// The first characters of a stamp, enough to tell two apart in a report.
std::string ShortStamp(const std::string& stamp) {
  std::string shown = stamp.substr(0, 12);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  return shown.empty() ? "an empty one" : shown;
}

// Why the file may not be opened as a package of this host, read from the file alone; empty
// when it carries this host's platform stamp.
std::string PlatformRefusal(const std::string& local) {
  const TPackageStamp stamp = ReadPackageStamp(local);
  if (!stamp.Failure.empty()) return stamp.Failure;
  if (!stamp.Present) return "it was built for another version of the platform (it carries no platform stamp)";
  if (stamp.Value != PlatformStamp())
    return "it was built for another version of the platform (its platform stamp " + ShortStamp(stamp.Value) +
           ", this host's " + ShortStamp(PlatformStamp()) + ")";
  return {};
}

// Opens the file and finds its entry points; the reason when it cannot (the file is
// closed again then).
std::string OpenPackageFile(const std::string& path, PackageFile& file) {
  // A registered Windows path is mapped to its folder; a bare name is taken from the
  // current folder, never searched for along the library path.
  std::string local = LocalPath(path);
  if (local.empty()) return "its drive is not mapped to a folder";
  local = std::filesystem::absolute(local).lexically_normal().string();
  if (std::string refusal = PlatformRefusal(local); !refusal.empty()) return refusal;
  // The code stays mapped after dlclose (RTLD_NODELETE): classes the package registered
  // and handlers the IDE copied may still point into it, and loading it again then runs
  // its units afresh over the same code.
  dlerror();
  void* handle = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* error = dlerror();
    std::string reason = error ? error : "unknown error";
    // dlerror names the file first; the report names it already.
    if (reason.starts_with(local + ": ")) reason.erase(0, local.size() + 2);
    return reason;
  }
  file.Handle = handle;
  file.Initialize = reinterpret_cast<EntryStep>(dlsym(handle, "Initialize"));
  file.Finalize = reinterpret_cast<EntryStep>(dlsym(handle, "Finalize"));
  file.Register = reinterpret_cast<EntryStep>(dlsym(handle, "Register"));
  file.SetObserver = reinterpret_cast<ObserverSetter>(dlsym(handle, "SetPackageUnitObserver"));
  for (auto [entry, name] : {std::pair{file.Initialize, "Initialize"}, std::pair{file.Finalize, "Finalize"},
                             std::pair{file.Register, "Register"}}) {
    if (entry == nullptr) {
      dlclose(handle);
      file = PackageFile{};
      return std::string("it has no entry point ") + name;
    }
  }
  auto describe = reinterpret_cast<DescriptionQuery>(dlsym(handle, "PackageDescription"));
  const char* description = describe ? describe() : nullptr;
  file.Description = description && *description ? description : std::filesystem::path(local).stem().string();
  return {};
}

// The driving session's own failure (a scripted user's gesture that cannot be made): no
// handler of the IDE reports it in place of the session's caller.
bool IsSessionError(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ESessionError&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

std::string ExceptionReportText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}

struct TPackageLoader::Loaded {
  Package Info;
  std::string Key;
  EntryStep Initialize = nullptr;
  EntryStep Finalize = nullptr;
  EntryStep Register = nullptr;
  ObserverSetter SetObserver = nullptr;
  const TPackageLoaderEvents* Events = nullptr;

  static void OnUnitStep(const char* unit, int starting, void* context) {
    auto* self = static_cast<Loaded*>(context);
    if (self->Events->UnitStep) self->Events->UnitStep(self->Info.Path, unit ? unit : "", starting != 0);
  }
  void Observe(bool on) {
    if (SetObserver) SetObserver(on ? &OnUnitStep : nullptr, on ? this : nullptr);
  }
};

TPackageLoader::TPackageLoader(TPackageLoaderEvents events) : fEvents(std::move(events)) {}

TPackageLoader::~TPackageLoader() {
  try {
    UnloadAll();
  } catch (const std::exception& e) {
    // A destructor cannot pass the session's failure on; it is not lost in silence.
    std::cerr << "zorv: " << e.what() << "\n";
  }
}

void TPackageLoader::Report(const std::string& message) const {
  if (fEvents.Failure) fEvents.Failure(message);
  else std::cerr << "zorv: " << message << "\n";
}

void TPackageLoader::Tell(const std::string& line) const {
  if (fEvents.Progress) fEvents.Progress(line);
}

void TPackageLoader::LoadKnownPackages() {
  for (const TKnownPackage& known : ReadKnownPackages())
    if (FileExists(known.Path)) Load(known.Path);
}

void TPackageLoader::StartUp(const std::string& hostDirectory) {
  try {
    if (EnsureDefaultRegistry(hostDirectory)) Tell("Created the registry " + RegistryFilePath());
    LoadKnownPackages();
  } catch (const Exception& e) {
    // A registry that cannot be read or written: the IDE starts without packages.
    Report(e.Message());
  }
}

bool TPackageLoader::Load(const std::string& path) {
  auto package = std::make_unique<Loaded>();
  package->Info.Path = path;
  package->Key = SamePathKey(path);
  package->Events = &fEvents;
  if (Find(path) != nullptr) {
    Report("Can't load package " + path + ": it is already loaded");
    return false;
  }
  // One package of a name at a time, as in the IDE: a second copy would register a
  // second expert, menu and notifier. The first one stays.
  for (const auto& other : fLoaded) {
    if (SameText(PackageName(other->Info.Path), PackageName(path))) {
      Report("Can't load package " + path + ": a package named " + PackageName(other->Info.Path) +
             " is already loaded from " + other->Info.Path);
      return false;
    }
  }

  PackageFile file;
  if (std::string reason = OpenPackageFile(path, file); !reason.empty()) {
    Report("Can't load package " + path + ": " + reason);
    return false;
  }
  for (const auto& other : fLoaded) {
    if (other->Info.Handle == file.Handle) {
      dlclose(file.Handle);
      Report("Can't load package " + path + ": it is already loaded as " + other->Info.Path);
      return false;
    }
  }
  package->Info.Handle = file.Handle;
  package->Info.Description = file.Description;
  package->Initialize = file.Initialize;
  package->Finalize = file.Finalize;
  package->Register = file.Register;
  package->SetObserver = file.SetObserver;
  void* handle = file.Handle;

  package->Observe(true);
  try {
    package->Initialize();
  } catch (...) {
    std::exception_ptr failure = std::current_exception();
    package->Observe(false);
    dlclose(handle);
    if (IsSessionError(failure)) std::rethrow_exception(failure);
    Report("Can't load package " + path + ": " + ExceptionReportText(failure));
    return false;
  }
  Loaded& loaded = *fLoaded.emplace_back(std::move(package));
  Tell("Loaded package " + path + " (" + loaded.Info.Description + ")");
  try {
    loaded.Register();
    loaded.Info.Registered = true;
    Tell("Registered package " + path);
  } catch (...) {
    std::exception_ptr failure = std::current_exception();
    if (IsSessionError(failure)) throw;  // the package stays loaded, as after any failing Register
    Report(ExceptionReportText(failure));
  }
  return true;
}

void TPackageLoader::Finish(Loaded& package) {
  std::exception_ptr sessionError;
  try {
    package.Finalize();
  } catch (...) {
    if (IsSessionError(std::current_exception())) sessionError = std::current_exception();
    else Report(ExceptionReportText(std::current_exception()));
  }
  package.Observe(false);
  dlclose(package.Info.Handle);
  Tell("Unloaded package " + package.Info.Path);
  if (sessionError) std::rethrow_exception(sessionError);
}

bool TPackageLoader::Unload(const std::string& path) {
  const std::string key = SamePathKey(path);
  for (auto it = fLoaded.begin(); it != fLoaded.end(); ++it) {
    if ((*it)->Key != key) continue;
    std::unique_ptr<Loaded> package = std::move(*it);
    fLoaded.erase(it);
    Finish(*package);
    return true;
  }
  return false;
}

void TPackageLoader::UnloadAll() {
  std::exception_ptr sessionError;
  while (!fLoaded.empty()) {
    std::unique_ptr<Loaded> package = std::move(fLoaded.back());
    fLoaded.pop_back();
    try {
      Finish(*package);
    } catch (...) {
      if (!sessionError) sessionError = std::current_exception();
    }
  }
  if (sessionError) std::rethrow_exception(sessionError);
}

const TPackageLoader::Package* TPackageLoader::Find(const std::string& path) const {
  const std::string key = SamePathKey(path);
  for (const auto& package : fLoaded)
    if (package->Key == key) return &package->Info;
  return nullptr;
}

std::vector<const TPackageLoader::Package*> TPackageLoader::Packages() const {
  std::vector<const Package*> result;
  for (const auto& package : fLoaded) result.push_back(&package->Info);
  return result;
}

std::string PlatformStamp() { return ZORV_PLATFORM_STAMP; }

std::string HostDirectory() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path().string();
  return self.parent_path().string();
}

std::string QueryPackageDescription(const std::string& path) {
  PackageFile file;
  if (std::string reason = OpenPackageFile(path, file); !reason.empty())
    throw EInOutError("Can't load package " + path + ": " + reason);
  dlclose(file.Handle);
  return file.Description;
}

// ---- Known packages -----------------------------------------------------------------

std::vector<TKnownPackage> ReadKnownPackages() {
  std::vector<TKnownPackage> result;
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  if (!registry.OpenKeyReadOnly(kKnownPackagesKey)) return result;
  TStringList names;
  registry.GetValueNames(&names);
  for (int i = 0; i < names.Count(); ++i) {
    TKnownPackage package{names.Strings(i), {}};
    // A value that holds no text has no description; the package is known all the same.
    try {
      package.Description = registry.ReadString(package.Path);
    } catch (const ERegistryException&) {
    }
    result.push_back(std::move(package));
  }
  return result;
}

void AddKnownPackage(const std::string& path, const std::string& description) {
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  if (!registry.OpenKey(kKnownPackagesKey, true))
    throw ERegistryException(std::string("Failed to create key ") + kKnownPackagesKey +
                             (registry.LastError().empty() ? "" : ". " + registry.LastError()));
  registry.WriteString(path, description);
}

bool RemoveKnownPackage(const std::string& path) {
  std::string registered;
  const std::string key = SamePathKey(LocalPath(path).empty() ? path : LocalPath(path));
  for (const TKnownPackage& known : ReadKnownPackages()) {
    if (known.Path == path) {
      registered = known.Path;
      break;
    }
    const std::string local = LocalPath(known.Path);
    if (registered.empty() && !local.empty() && SamePathKey(local) == key) registered = known.Path;
  }
  if (registered.empty()) return false;
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  if (registry.OpenKey(kKnownPackagesKey, false) && registry.DeleteValue(registered)) return true;
  // Known a moment ago: what failed is writing the registry file.
  if (!registry.LastError().empty()) throw ERegistryException("Cannot remove " + registered + ". " + registry.LastError());
  return false;
}

namespace {

namespace fs = std::filesystem;

// The package's table files, as every package folder holds them.
constexpr const char* kTableFiles[] = {"ZORVIDEx_CLDTS.xml", "ZORVIDEx_CodeSnippets.xml", "ZORVIDEx_Config.xml",
                                       "ZORVIDEx_Nom.xml",   "ZORVIDEx_TCs.xml",          "ZORVIDEx_msg.xml"};

// A system install keeps the package in PREFIX/lib/zorv and its shipped tables, which
// are nobody's to write, in PREFIX/share/zorv; the folder of those tables, else "".
fs::path SystemTablesFolder(const fs::path& hostDirectory) {
  std::error_code error;
  if (fs::exists(hostDirectory / kTableFiles[0], error)) return {};
  fs::path shared = (hostDirectory / ".." / ".." / "share" / "zorv").lexically_normal();
  return fs::exists(shared / kTableFiles[0], error) ? shared : fs::path();
}

fs::path UserPackageFolder() {
  std::string data = GetEnvironmentVariable("XDG_DATA_HOME");
  if (data.empty()) data = GetEnvironmentVariable("HOME") + "/.local/share";
  return fs::path(data) / "zorv";
}

// link -> target, made or pointed anew when it names something else (the host moved, or
// an upgrade put it elsewhere).
void EnsureLink(const fs::path& link, const fs::path& target) {
  std::error_code error;
  if (fs::is_symlink(link, error) && fs::read_symlink(link, error) == target) return;
  fs::remove(link, error);
  fs::create_symlink(target, link, error);
  if (error) throw EInOutError("Cannot make " + link.string() + ". " + error.message());
}

// The user's package folder of a system install: links to the installed package and host
// (the host marks whose package it is), and copies of the shipped tables that the user's
// IDE then changes. A table already there is the user's and stays. True when the folder
// was made now.
bool EnsureUserPackageFolder(const fs::path& folder, const fs::path& hostDirectory, const fs::path& tables) {
  std::error_code error;
  const bool made = !fs::exists(folder, error);
  fs::create_directories(folder, error);
  if (error) throw EInOutError("Cannot make the package folder " + folder.string() + ". " + error.message());
  EnsureLink(folder / kDefaultPackageFile, hostDirectory / kDefaultPackageFile);
  EnsureLink(folder / "zorv", hostDirectory / "zorv");
  for (const char* table : kTableFiles) {
    if (fs::exists(folder / table, error) || !fs::exists(tables / table, error)) continue;
    fs::copy_file(tables / table, folder / table, error);
    if (error) throw EInOutError("Cannot copy " + (tables / table).string() + " to " + folder.string() + ". " + error.message());
  }
  return made;
}

// A package folder that belongs to a zorv of its own (a build's out/ folder, an install,
// a user's package folder): a host beside the package.
bool IsAnotherHostsFolder(const fs::path& folder, const fs::path& own) {
  std::error_code error;
  if (SamePathKey(folder.string()) == SamePathKey(own.string())) return false;
  return fs::exists(fs::symlink_status(folder / "zorv", error));
}

std::string RegisteredPath(const fs::path& package) { return fs::absolute(package).lexically_normal().string(); }

}  // namespace

std::string OwnPackageDirectory(const std::string& hostDirectory) {
  const fs::path tables = SystemTablesFolder(hostDirectory);
  if (tables.empty()) return hostDirectory;
  const fs::path folder = UserPackageFolder();
  EnsureUserPackageFolder(folder, hostDirectory, tables);
  return folder.string();
}

bool EnsureDefaultRegistry(const std::string& hostDirectory) {
  std::error_code error;
  const std::string file = RegistryFilePath();
  // The look at the registry and what it changes are one step: two first runs side by side
  // (a rename and a close-datasets started together) would otherwise each remove and add
  // the package in turn, and one would read the registry between the two.
  fs::create_directories(fs::path(file).parent_path(), error);
  TFolderLock hold(fs::path(file).parent_path().string(), TLockMode::Exclusive);
  const fs::path tables = SystemTablesFolder(hostDirectory);
  bool madeUserFolder = false;
  fs::path own = hostDirectory;
  if (!tables.empty()) {
    own = UserPackageFolder();
    madeUserFolder = EnsureUserPackageFolder(own, hostDirectory, tables);
  }
  const fs::path package = own / kDefaultPackageFile;
  if (!fs::is_regular_file(package, error)) return false;
  const bool exists = fs::exists(file, error);
  if (error) return false;
  if (exists) {
    // Each zorv uses its own package: one registered by another zorv (another install, a
    // build) gives way to this one's; a package the user registered by hand stays, and so
    // does the user's choice of none.
    bool registered = false;
    std::vector<std::string> others;
    for (const TKnownPackage& known : ReadKnownPackages()) {
      const std::string local = LocalPath(known.Path);
      if (!SameText(ExtractFileName(local), kDefaultPackageFile)) continue;
      const fs::path folder = fs::path(local).parent_path();
      if (SamePathKey(folder.string()) == SamePathKey(own.string())) registered = true;
      else if (IsAnotherHostsFolder(folder, own)) others.push_back(known.Path);
    }
    if (others.empty() && !(madeUserFolder && !registered)) return false;
    for (const std::string& other : others) RemoveKnownPackage(other);
    if (!registered) AddKnownPackage(RegisteredPath(package), QueryPackageDescription(package.string()));
    return false;
  }
  AddKnownPackage(RegisteredPath(package), QueryPackageDescription(package.string()));
  return true;
}

}  // namespace zorv

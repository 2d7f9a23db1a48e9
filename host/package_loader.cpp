/*
 * Loads packages as shared libraries, runs their entry points and keeps them in load order until
 * they are unloaded. Load opens the file, runs Initialize, puts the package on the list and then
 * runs Register. Unload and UnloadAll take a package off the list and hand it to Finish, which
 * runs Finalize and closes the library. What the entry points throw is caught and reported through
 * the loader's events.
 */
#include "package_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "rtl/exceptions.h"

namespace zorv {
namespace {

using EntryStep = void (*)();
using DescriptionQuery = const char* (*)();
using UnitObserver = void (*)(const char* unit, int starting, void* context);
using ObserverSetter = void (*)(UnitObserver observer, void* context);

// Two spellings of one file compare equal.
std::string SamePathKey(const std::string& path) {
  // weakly_canonical follows symbolic links and accepts a path whose tail does not exist. If it
  // fails, the path is only tidied as text: /a/./b/../c.so becomes /a/c.so.
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  if (error) return std::filesystem::absolute(path).lexically_normal().string();
  return canonical.string();
}

}  // namespace

// Rethrows so that the catch clauses can sort the failure by type. The pointer must not be null;
// the callers here pass std::current_exception() from inside a catch.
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

// Lives on the heap behind a unique_ptr, so its address, which the package holds as observer
// context, stays the same when the list grows or the pointer moves. Events points into the loader,
// which must outlive it.
struct PackageLoader::Loaded {
  Package Info;
  std::string Key;
  EntryStep Initialize = nullptr;
  EntryStep Finalize = nullptr;
  EntryStep Register = nullptr;
  ObserverSetter SetObserver = nullptr;
  const PackageLoaderEvents* Events = nullptr;

  static void OnUnitStep(const char* unit, int starting, void* context) {
    auto* self = static_cast<Loaded*>(context);
    if (self->Events->UnitStep) self->Events->UnitStep(self->Info.Path, unit ? unit : "", starting != 0);
  }
  // Does nothing for a package that exports no observer setter. Switching off clears the context
  // too, as the package's code stays mapped after this object is gone.
  void Observe(bool on) {
    if (SetObserver) SetObserver(on ? &OnUnitStep : nullptr, on ? this : nullptr);
  }
};

PackageLoader::PackageLoader(PackageLoaderEvents events) : fEvents(std::move(events)) {}

PackageLoader::~PackageLoader() { UnloadAll(); }

void PackageLoader::Report(const std::string& message) const {
  if (fEvents.Failure) fEvents.Failure(message);
  else std::cerr << "zorv: " << message << "\n";
}

void PackageLoader::Tell(const std::string& line) const {
  if (fEvents.Progress) fEvents.Progress(line);
}

// Returns true once Initialize has succeeded, even if Register then throws: the package stays
// loaded with Info.Registered unset.
bool PackageLoader::Load(const std::string& path) {
  auto package = std::make_unique<Loaded>();
  package->Info.Path = path;
  package->Key = SamePathKey(path);
  package->Events = &fEvents;
  if (Find(path) != nullptr) {
    Report("Can't load package " + path + ": it is already loaded");
    return false;
  }

  // The code stays mapped after dlclose (RTLD_NODELETE): classes the package registered
  // and handlers the IDE copied may still point into it, and loading it again then runs
  // its units afresh over the same code.
  dlerror();
  // RTLD_NOW resolves the functions at once, so a missing one fails here with a reason instead of
  // at its first call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    // Kept in a variable because reading dlerror also clears it.
    const char* error = dlerror();
    std::string reason = error ? error : "unknown error";
    // dlerror names the file first; the report names it already.
    if (reason.starts_with(path + ": ")) reason.erase(0, path.size() + 2);
    Report("Can't load package " + path + ": " + reason);
    return false;
  }
  // Two paths with different keys can still be one library, such as hard links to one file, and
  // dlopen then returns the same handle. The dlclose drops only the extra reference taken by this
  // call.
  for (const auto& other : fLoaded) {
    if (other->Info.Handle == handle) {
      dlclose(handle);
      Report("Can't load package " + path + ": it is already loaded as " + other->Info.Path);
      return false;
    }
  }
  package->Info.Handle = handle;
  package->Initialize = reinterpret_cast<EntryStep>(dlsym(handle, "Initialize"));
  package->Finalize = reinterpret_cast<EntryStep>(dlsym(handle, "Finalize"));
  package->Register = reinterpret_cast<EntryStep>(dlsym(handle, "Register"));
  package->SetObserver = reinterpret_cast<ObserverSetter>(dlsym(handle, "SetPackageUnitObserver"));
  // These three entry points are required; the observer setter and PackageDescription are
  // optional.
  for (auto [entry, name] : {std::pair{package->Initialize, "Initialize"}, std::pair{package->Finalize, "Finalize"},
                             std::pair{package->Register, "Register"}}) {
    if (entry == nullptr) {
      dlclose(handle);
      Report("Can't load package " + path + ": it has no entry point " + name);
      return false;
    }
  }
  auto describe = reinterpret_cast<DescriptionQuery>(dlsym(handle, "PackageDescription"));
  // Without a description, or with an empty one, the file's stem serves: /p/libdemo.so gives
  // libdemo.
  const char* description = describe ? describe() : nullptr;
  package->Info.Description = description && *description ? description : std::filesystem::path(path).stem().string();

  package->Observe(true);
  try {
    package->Initialize();
  } catch (...) {
    // The text is copied out before the library is closed. Finalize is not run for a package whose
    // Initialize threw.
    std::string reason = ExceptionReportText(std::current_exception());
    package->Observe(false);
    dlclose(handle);
    Report("Can't load package " + path + ": " + reason);
    return false;
  }
  // Listed before Register runs, so Find and Packages already know the package during that call.
  Loaded& loaded = *fLoaded.emplace_back(std::move(package));
  Tell("Loaded package " + path + " (" + loaded.Info.Description + ")");
  try {
    loaded.Register();
    loaded.Info.Registered = true;
    Tell("Registered package " + path);
  } catch (...) {
    Report(ExceptionReportText(std::current_exception()));
  }
  return true;
}

// A Finalize that throws is reported and the unloading goes on. The observer stays on until
// Finalize is over, so its unit steps are still heard.
void PackageLoader::Finish(Loaded& package) {
  try {
    package.Finalize();
  } catch (...) {
    Report(ExceptionReportText(std::current_exception()));
  }
  package.Observe(false);
  dlclose(package.Info.Handle);
  Tell("Unloaded package " + package.Info.Path);
}

bool PackageLoader::Unload(const std::string& path) {
  const std::string key = SamePathKey(path);
  for (auto it = fLoaded.begin(); it != fLoaded.end(); ++it) {
    if ((*it)->Key != key) continue;
    // Taken off the list before Finish, so code that runs during Finalize no longer finds it. The
    // erase invalidates the iterator, hence the return straight after.
    std::unique_ptr<Loaded> package = std::move(*it);
    fLoaded.erase(it);
    Finish(*package);
    return true;
  }
  return false;
}

// Unloads the newest first: A, B, C go as C, B, A. The list is read afresh each round, so changes
// made during Finish do no harm to the loop.
void PackageLoader::UnloadAll() {
  while (!fLoaded.empty()) {
    std::unique_ptr<Loaded> package = std::move(fLoaded.back());
    fLoaded.pop_back();
    Finish(*package);
  }
}

// The pointer is good only until that package is unloaded.
const PackageLoader::Package* PackageLoader::Find(const std::string& path) const {
  const std::string key = SamePathKey(path);
  for (const auto& package : fLoaded)
    if (package->Key == key) return &package->Info;
  return nullptr;
}

std::vector<const PackageLoader::Package*> PackageLoader::Packages() const {
  std::vector<const Package*> result;
  for (const auto& package : fLoaded) result.push_back(&package->Info);
  return result;
}

std::string HostDirectory() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path().string();
  return self.parent_path().string();
}

}  // namespace zorv

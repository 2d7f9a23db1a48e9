// The IDE's package loader: the design packages listed under the current user's known
// packages are loaded at start-up, in the registry's order, and unloaded at exit (or when
// one is removed), in reverse order.
//
// A package is a shared library exporting
//   void Initialize();   runs its units' start steps
//   void Finalize();     runs their end steps in reverse order
//   void Register();     registers it with the IDE, once, after Initialize
// and optionally
//   const char* PackageDescription();
//   void SetPackageUnitObserver(void (*)(const char* unit, int starting, void*), void*);
// and, in its .zorv.platform section, the stamp of the platform it is built against
// (cmake/PlatformStamp.cmake). A package whose stamp is not the host's, or that has none,
// was built against other platform libraries than the host's: it is refused before it is
// opened, so none of its code runs (its start-up code would run against classes laid out
// otherwise). Failures of a package are reported and the loader goes on without it.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zorv {

// The key under HKEY_CURRENT_USER whose value names are the packages' full paths and
// whose value data are their descriptions.
inline constexpr const char* kKnownPackagesKey = "\\Software\\Borland\\Delphi\\6.0\\Known Packages";
// The package this host is built with.
inline constexpr const char* kDefaultPackageFile = "ZORVIDEx_1.bpl";

struct TKnownPackage {
  std::string Path;
  std::string Description;
};

// The known packages, in the registry's order (none when the key does not exist).
std::vector<TKnownPackage> ReadKnownPackages();
// Adds a known package, or updates its description: value name the path, value data the
// description.
void AddKnownPackage(const std::string& path, const std::string& description);
// Removes the known package of that path (the registered spelling, or another spelling
// of the same file). False when it is not a known package; raises ERegistryException
// with the reason when the registry file cannot be written.
bool RemoveKnownPackage(const std::string& path);
// The host's own package, registered: when the registry file does not exist yet, creates
// it with that package as the one known package (true when it did). When the registry
// names the package of another zorv (another install, a build: a folder with a zorv of its
// own beside its package), that one gives way to the host's own; a package registered by
// hand stays. The own package is the one beside the host, or for a system install (tables
// in PREFIX/share/zorv, not beside the host) the one of the user's package folder, made on
// first use (OwnPackageDirectory).
bool EnsureDefaultRegistry(const std::string& hostDirectory);
// The folder of the package a host in hostDirectory uses: its own folder, or for a system
// install the user's package folder, $XDG_DATA_HOME/zorv (else ~/.local/share/zorv), made
// when missing with links to the installed package and host and copies of the shipped
// tables.
std::string OwnPackageDirectory(const std::string& hostDirectory);

// The stamp of the platform this host is built against; a package loads only with the same.
std::string PlatformStamp();

// The folder of the running executable.
std::string HostDirectory();

// The description a package file gives of itself, read without starting it; the file's
// base name when it gives none. Raises EInOutError with the reason when the file cannot
// be loaded.
std::string QueryPackageDescription(const std::string& path);

// The text of a failure that left a package's code, as the IDE reports it: the
// exception's message (an assertion failure's carries its unit and line).
std::string ExceptionReportText(std::exception_ptr failure);

// What the loader tells as it goes.
struct TPackageLoaderEvents {
  // A failure, as the IDE reports it: the package's path and the reason, or the
  // exception's message.
  std::function<void(const std::string& message)> Failure;
  // Progress: a package loaded, registered, unloaded.
  std::function<void(const std::string& line)> Progress;
  // A unit's start step (starting) or end step begins.
  std::function<void(const std::string& package, const std::string& unit, bool starting)> UnitStep;
};

class TPackageLoader {
public:
  struct Package {
    std::string Path;
    std::string Description;
    void* Handle = nullptr;
    bool Registered = false;  // Register ran to its end
  };

  explicit TPackageLoader(TPackageLoaderEvents events = {});
  TPackageLoader(const TPackageLoader&) = delete;
  TPackageLoader& operator=(const TPackageLoader&) = delete;
  // Unloads every package still loaded.
  ~TPackageLoader();

  // Loads every known package whose file exists, in the registry's order.
  void LoadKnownPackages();
  // The IDE's start-up: creates the registry with the package of the host's folder when
  // there is none yet (EnsureDefaultRegistry), then loads the known packages. Run it
  // inside an IDE session and let the loader go before the session does:
  //   TIdeSession session;
  //   TPackageLoader packages;
  //   packages.StartUp();
  void StartUp(const std::string& hostDirectory = HostDirectory());
  // Loads one package file: opens it, runs Initialize, then Register. False when the
  // package could not be loaded (reported); a failing Register is reported and leaves the
  // package loaded, as the IDE does. A package of the name (file name without extension,
  // in any letter case) of one already loaded is refused: the first one stays.
  bool Load(const std::string& path);
  // Runs Finalize and closes the package. False when it is not loaded.
  bool Unload(const std::string& path);
  // Unloads every package, the last loaded first.
  void UnloadAll();

  const Package* Find(const std::string& path) const;
  std::vector<const Package*> Packages() const;

private:
  struct Loaded;
  void Report(const std::string& message) const;
  void Tell(const std::string& line) const;
  void Finish(Loaded& package);

  TPackageLoaderEvents fEvents;
  std::vector<std::unique_ptr<Loaded>> fLoaded;
};

}  // namespace zorv

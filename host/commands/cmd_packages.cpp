// zorv packages [add FILE | remove FILE]: the IDE's known packages, as its install
// dialog shows and edits them.
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <vector>

#include "host/commands/cli.h"
#include "headless/headless.h"
#include "host/ide/ide.h"
#include "host/ide/package_loader.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/paths.h"
#include "rtl/registry.h"
#include "rtl/text.h"

namespace {

// Each known package with its description and whether it loaded, as the IDE loads them
// at start-up: inside an IDE session, each file that exists, in the registry's order.
int ListPackages() {
  THeadlessWidgetSet widgetSet;
  zorv::TIdeSession session;
  std::string current;
  std::map<std::string, std::vector<std::string>> failures;
  zorv::TPackageLoaderEvents events;
  events.Failure = [&](const std::string& message) { failures[current].push_back(message); };
  zorv::TPackageLoader loader(events);  // unloaded before the session ends
  zorv::EnsureDefaultRegistry(zorv::HostDirectory());
  const std::vector<zorv::TKnownPackage> known = zorv::ReadKnownPackages();
  if (known.empty()) std::cout << "No known packages (" << RegistryFilePath() << ")\n";
  for (const zorv::TKnownPackage& package : known) {
    current = package.Path;
    std::string state;
    if (!FileExists(package.Path)) {
      state = "not loaded: no such file";
    } else if (loader.Find(package.Path) != nullptr) {
      state = "loaded (listed twice)";
    } else if (!loader.Load(package.Path)) {
      state = "not loaded: " + (failures[current].empty() ? std::string("unknown reason") : failures[current].back());
    } else {
      const auto* loaded = loader.Find(package.Path);
      state = loaded->Registered ? "loaded" : "loaded, not registered: " + failures[current].back();
    }
    std::cout << package.Path << "\n  " << (package.Description.empty() ? "(no description)" : package.Description)
              << "\n  " << state << "\n";
  }
  return 0;
}

// The known package of another file with the package name of path (its file name without
// the extension), or none. The IDE loads one package of a name: a second one would never
// load, and the plug-in would look for its tables beside either.
std::optional<zorv::TKnownPackage> NamesakeOf(const std::string& path) {
  const std::string name = ChangeFileExt(ExtractFileName(path), "");
  for (const zorv::TKnownPackage& known : zorv::ReadKnownPackages()) {
    if (!SameText(ChangeFileExt(ExtractFileName(known.Path), ""), name)) continue;
    std::error_code ec;
    const std::string knownFile = LocalPath(known.Path);
    if (knownFile == path || std::filesystem::equivalent(knownFile, path, ec)) continue;
    return known;
  }
  return std::nullopt;
}

int AddPackage(const std::string& file) {
  if (std::string reason = FileUnreadableReason(file); !reason.empty()) {
    std::cerr << "zorv: Can't load package " << file << ": " << reason << "\n";
    return 1;
  }
  const std::string path = std::filesystem::absolute(LocalPath(file)).lexically_normal().string();
  // The registry holds text: a name that is not (UTF-8) text would be registered as
  // another path, which then names no file.
  if (!IsValidUtf8(path)) {
    std::cerr << "zorv: Can't install " << path << ": the registry cannot hold a file name that is not UTF-8 text\n";
    return 1;
  }
  if (std::optional<zorv::TKnownPackage> namesake = NamesakeOf(path)) {
    std::cerr << "zorv: Can't install " << path << ": a package of the same name is installed from "
              << namesake->Path << " (zorv packages remove " << namesake->Path << " first)\n";
    return 1;
  }
  // As the IDE's install dialog does: a file that is no package is not installed. A
  // package refused is this command's verdict (1), as the refusals above.
  std::string description;
  try {
    description = zorv::QueryPackageDescription(path);
  } catch (const EInOutError& e) {
    std::cerr << "zorv: " << e.Message() << "\n";
    return 1;
  }
  zorv::AddKnownPackage(path, description);
  std::cout << "Installed " << path << " (" << description << ")\n";
  return 0;
}

int RemovePackage(const std::string& file) {
  if (!zorv::RemoveKnownPackage(file)) {
    std::cerr << "zorv: " << file << " is not a known package\n";
    return 1;
  }
  std::cout << "Removed " << file << "\n";
  return 0;
}

[[maybe_unused]] const bool registered = zorv::RegisterCommand(
    {"packages", "List the known packages, or install or remove one", [](CLI::App& command) {
       auto file = std::make_shared<std::string>();
       CLI::App* add = command.add_subcommand("add", "Install a package file as a known package");
       add->add_option("FILE", *file, "The package file")->required();
       CLI::App* remove = command.add_subcommand("remove", "Remove a known package");
       remove->add_option("FILE", *file, "The package file as it is registered")->required();
       command.require_subcommand(0, 1);
       return [file, add, remove] {
         if (add->parsed()) return AddPackage(*file);
         if (remove->parsed()) return RemovePackage(*file);
         return ListPackages();
       };
     },
     "zorv packages                        # the known packages and whether each loads\n"
     "zorv packages add build/debug/out/ZORVIDEx_1.bpl"});

}  // namespace

// zorv tables [--tables DIR]: the package's table files, each as shipped, changed or
// missing; zorv tables restore [NAME...]: the shipped table put back in place of each
// (every table without NAME), a changed one kept beside it as NAME.bak.
//
// Exit codes: 0 done, 2 error (no such table, a folder or file that cannot be written).
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/commands/cli.h"
#include "host/commands/package_routines.h"
#include "host/ide/package_loader.h"
#include "host/commands/shipped_tables.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/paths.h"
#include "rtl/text.h"

namespace {

constexpr int kDone = 0, kError = 2;

struct ETablesError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The folder of the package's tables (--tables, else the known package's).
std::string TablesFolder(const std::string& given) {
  std::string failure;
  const std::string folder = zorv::PackageTablesFolder(given, failure);
  if (folder.empty()) throw ETablesError(failure);
  return folder;
}

// The shipped table a name stands for: its file name, with or without .xml, or the part
// after ZORVIDEx_ (Config, msg, ...), in any letter case.
const zorv::TShippedTable& FindShipped(const std::string& name) {
  for (const zorv::TShippedTable& table : zorv::ShippedTables()) {
    const std::string stem = table.Name.substr(0, table.Name.size() - 4);
    if (SameText(name, table.Name) || SameText(name, stem) || SameText(name, stem.substr(stem.find('_') + 1)))
      return table;
  }
  std::string names;
  for (const zorv::TShippedTable& table : zorv::ShippedTables()) names += (names.empty() ? "" : ", ") + table.Name;
  throw ETablesError("no shipped table " + name + " (the tables: " + names + ")");
}

enum class State { Shipped, Changed, Missing };

State StateOf(const std::string& path, const zorv::TShippedTable& table) {
  std::string bytes;
  if (!FileExists(path)) return State::Missing;
  if (!TryReadFileBytes(path, bytes)) return State::Changed;
  return bytes == table.Text ? State::Shipped : State::Changed;
}

int List(const std::string& folder) {
  std::cout << folder << "\n";
  for (const zorv::TShippedTable& table : zorv::ShippedTables()) {
    static const char* const kWords[] = {"as shipped", "changed", "missing"};
    std::cout << "  " << table.Name << "\t" << kWords[static_cast<int>(StateOf(folder + "/" + table.Name, table))]
              << "\n";
  }
  return kDone;
}

int Restore(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<const zorv::TShippedTable*> chosen;
  if (names.empty())
    for (const zorv::TShippedTable& table : zorv::ShippedTables()) chosen.push_back(&table);
  for (const std::string& name : names) chosen.push_back(&FindShipped(name));
  for (const zorv::TShippedTable* table : chosen) {
    const std::string path = folder + "/" + table->Name;
    const State state = StateOf(path, *table);
    if (state == State::Shipped) {
      std::cout << path << ": as shipped already\n";
      continue;
    }
    // The user's own version is kept: a restore by mistake loses nothing.
    if (state == State::Changed) WriteFileAtomically(path + ".bak", ReadFileBytes(path));
    WriteFileAtomically(path, table->Text);
    std::cout << path << ": restored as shipped" << (state == State::Changed ? " (yours kept as " + path + ".bak)" : "")
              << "\n";
  }
  return kDone;
}

struct Arguments {
  std::string Tables;
  std::vector<std::string> Names;
};

[[maybe_unused]] const bool registered = zorv::RegisterCommand(
    {"tables", "The package's table files: which differ from the shipped ones, and putting those back",
     [](CLI::App& command) {
       auto args = std::make_shared<Arguments>();
       command.add_option("--tables", args->Tables,
                          "The folder of the tables (default: the package directory of the known packages)");
       command.fallthrough();
       CLI::App* list = command.add_subcommand("list", "Each table file: as shipped, changed or missing");
       CLI::App* restore = command.add_subcommand("restore", "Put the shipped tables back (every one without NAME)");
       restore->add_option("NAME", args->Names, "A table: ZORVIDEx_msg.xml, ZORVIDEx_msg or msg");
       command.require_subcommand(0, 1);
       zorv::AddDetails(command,
                        "Without a subcommand: list. The tables hold the package's settings, naming "
                        "rules, snippets and texts; restore writes the shipped copy (the one this zorv "
                        "was built with) in place of a changed or missing table and keeps a changed one "
                        "as NAME.bak.\nExit codes: 0 done, 2 error.");
       return [=] {
         try {
           const std::string folder = TablesFolder(args->Tables);
           if (restore->parsed()) return Restore(folder, args->Names);
           (void)list;
           return List(folder);
         } catch (const ETablesError& e) {
           std::cerr << "zorv: " << e.what() << "\n";
         } catch (const Exception& e) {
           std::cerr << "zorv: " << e.Message() << "\n";
         }
         return kError;
       };
     },
     "zorv tables   # the package's tables, each as shipped or changed\n"
     "zorv tables restore msg   # the shipped string table back, yours kept as ZORVIDEx_msg.xml.bak"});

}  // namespace

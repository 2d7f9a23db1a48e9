// zorv strings export|import|harvest: the package's string table as a gettext PO
// catalogue for translators, a translated catalogue written back into the table, and
// every dialog's texts harvested into it.
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "host/commands/cli.h"
#include "host/ide/string_catalogue.h"
#include "host/commands/string_harvest.h"
#include "rtl/exceptions.h"

namespace {

// The table a command works on: the one named, else the installed package's.
std::string TableOrPackages(const std::string& named) {
  if (!named.empty()) return named;
  const std::string path = zorv::PackageStringTablePath();
  if (path.empty())
    throw EInvalidOperation("ZORVIDEx_1.bpl is not among the known packages; name the table with --table FILE");
  return path;
}

// A language as a catalogue's Language header names it (fr, pt_BR, sr@latin): the header
// is one line, so a line break would write a header field of its own.
std::string LanguageCode(const std::string& text) {
  const bool code = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '@' || c == '.';
  });
  return code ? std::string() : "'" + text + "' is not a language code (fr, pt_BR, sr@latin)";
}

[[maybe_unused]] const bool registered = zorv::RegisterCommand(
    {"strings", "Export the package's string table for translators, import a translation, or harvest the dialogs' texts",
     [](CLI::App& command) {
       auto po = std::make_shared<std::string>();
       auto table = std::make_shared<std::string>();
       auto options = std::make_shared<zorv::TExportOptions>();
       CLI::App* exporter = command.add_subcommand("export", "Write the string table as a gettext PO catalogue");
       exporter->add_option("FILE", *po, "The catalogue to write (.po)")->required();
       exporter->add_option("--language", options->Language, "The catalogue's language (Language header), e.g. en")
           ->check(LanguageCode);
       exporter->add_flag("--all-translated", options->AllTranslated,
                          "The table holds a finished translation: texts equal to the shipped ones are "
                          "written as translated too");
       exporter->add_option("--table", *table, "The string table file (default: the installed package's)");
       CLI::App* importer =
           command.add_subcommand("import", "Write a translated PO catalogue's texts into the string table");
       importer->add_option("FILE", *po, "The catalogue to read (.po)")->required();
       importer->add_option("--table", *table, "The string table file (default: the installed package's)");
       CLI::App* harvester = command.add_subcommand(
           "harvest", "Write the texts every dialog of the installed package shows into its string table");
       command.require_subcommand(1);
       return [po, table, options, exporter, importer, harvester] {
         if (exporter->parsed()) return zorv::ExportStrings(TableOrPackages(*table), *po, *options, std::cout, std::cerr);
         if (importer->parsed()) return zorv::ImportStrings(TableOrPackages(*table), *po, std::cout, std::cerr);
         if (harvester->parsed()) return zorv::HarvestStrings(std::cout, std::cerr);
         return 2;
       };
     },
     "zorv strings harvest                              # every dialog's texts into the string table\n"
     "zorv strings export --language en strings-en.po   # the string table for a translator\n"
     "zorv strings import strings-en.po                 # the translated texts back into the table"});

}  // namespace

#include "host/commands/string_harvest.h"

#include <any>
#include <map>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "host/commands/cli.h"
#include "host/ide/ide.h"
#include "host/ide/package_loader.h"
#include "host/ide/string_catalogue.h"
#include "rtl/exceptions.h"
#include "rtl/file_locks.h"
#include "rtl/files.h"
#include "rtl/save_transaction.h"
#include "rtl/text.h"
#include "vcl/forms.h"

namespace zorv {

const char* const kHarvestedDialogs[8] = {"F_ZORV_Config",          "F_ZORV_Mod_Comps", "F_ZORV_Msg",
                                          "F_ZORV_Ren_Comps",       "F_ZORV_Resource_Editor",
                                          "F_ZORV_Sel_Foco",        "F_ZORV_CodeSnippets", "F_ZORV_Find_CS"};

namespace {

// The table's texts by context (letter case aside, the last row of a context wins).
std::map<std::string, std::string> TextsOf(const std::string& path) {
  std::map<std::string, std::string> texts;
  for (const TStringRow& row : ReadStringRows(ReadFileBytes(path), path))
    texts[UpperCase(StringContext(row))] = row.Text;
  return texts;
}

// Shows the dialog modally; while it is shown, its harvest runs and it is cancelled.
void HarvestDialog(TClass cls, const std::string& name, THeadlessWidgetSet& widgets) {
  widgets.OnModal(name, [](TCustomForm& form) {
    std::any harvest = form.MethodAddress("PR_Grava_Strings_Padrao");
    if (!harvest.has_value()) throw EInvalidOperation(form.Name() + " has no harvest of its texts");
    std::any_cast<TNotifyEvent>(harvest)(&form);
    form.SetModalResult(mrCancel);
  });
  TCustomForm* form = nullptr;
  Application->CreateForm(cls, form);
  try {
    form->ShowModal();
  } catch (...) {
    FreeAndNil(form);
    widgets.RemoveModalHandler(name);
    throw;
  }
  FreeAndNil(form);
  widgets.RemoveModalHandler(name);
}

}  // namespace

int HarvestStrings(std::ostream& out, std::ostream& err) {
  THeadlessWidgetSet widgets;
  TIdeOptions options;
  options.OnMessage = [&err](const std::string& m) { err << "zorv: " << m << "\n"; };
  TIdeSession session(options);
  TPackageLoaderEvents events;
  events.Failure = [&err](const std::string& m) { err << "zorv: " << m << "\n"; };
  TPackageLoader loader(events);
  loader.StartUp();
  // The package's start-up as in the IDE: its timer's tick builds the menu and the
  // in-memory string table, from which each dialog takes the texts it shows.
  widgets.Advance(1000);
  const std::string table = PackageStringTablePath();
  if (table.empty() || GetClass("TF_ZORV_Tpl_Modal") == nullptr) {
    err << "zorv: ZORVIDEx_1.bpl is not among the known packages\n";
    return 2;
  }
  // The table's folder stays locked from the first read to the write; every dialog's
  // rows reach the table in memory, and the table is written once, at the end.
  TFileLockScope locks(TLockMode::Exclusive);
  TSaveTransaction transaction;
  const std::map<std::string, std::string> before = TextsOf(table);
  int failed = 0, harvested = 0;
  bool tableFailed = false;  // a write of the table failed (or it could not be read)
  size_t messagesSeen = 0;
  for (const char* name : kHarvestedDialogs) {
    TClass cls = GetClass(std::string("T") + name);
    if (cls == nullptr) {
      err << "zorv: the package has no dialog " << name << "; left out\n";
      continue;
    }
    bool ok = true;
    try {
      HarvestDialog(cls, name, widgets);
    } catch (const Exception& e) {
      err << "zorv: " << name << ": " << e.Message() << "\n";
      ok = false;
      tableFailed = tableFailed || IsFileFailure(e) || dynamic_cast<const EDatabaseError*>(&e);
    }
    // What the dialog or its harvest told the user (a row that could not be written).
    for (; messagesSeen < widgets.MessageBoxes().size(); ++messagesSeen) {
      err << "zorv: " << name << ": " << widgets.MessageTexts()[messagesSeen] << "\n";
      ok = false;
      tableFailed = true;
    }
    ++(ok ? harvested : failed);
  }
  size_t added = 0, changed = 0;
  for (const auto& [context, text] : TextsOf(table)) {
    auto was = before.find(context);
    if (was == before.end())
      ++added;
    else if (was->second != text)
      ++changed;
  }
  if (!transaction.Commit()) {
    for (const std::string& failure : transaction.Failures()) err << "zorv: " << failure << "\n";
    err << "zorv: nothing was written to " << table << "\n";
    return 2;  // a file that could not be written, as in every command
  }
  if (failed == 0) {
    out << "Harvested " << harvested << " dialogs into " << table << ": " << added << " texts added, " << changed
        << " changed\n";
    return 0;
  }
  out << "Harvest failed for " << failed << " of " << failed + harvested << " dialogs (" << table << ": " << added
      << " texts added, " << changed << " changed)\n";
  // A table that could not be written is a file's failure: exit code 2, as in every command.
  return tableFailed ? 2 : 1;
}

}  // namespace zorv

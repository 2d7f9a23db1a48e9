// zorv close-datasets PROJECT.dpr | FORM.dfm ... [--rules FILE] [--dry-run | --check]:
// the package's dataset sweep over every form of the files (all of them, not only those
// a user would have open), with the close rules of the package's folder or of FILE:
// open datasets closed, the connections and sessions the rules name switched off. The
// changed forms are saved (only the lines that changed), one line per change.

#include <iostream>

#include "host/ide/class_catalogue.h"
#include "host/commands/cli.h"
#include "host/ide/designed_form.h"
#include "host/commands/commands.h"
#include "host/commands/form_batch.h"
#include "host/ide/modules.h"
#include "host/ide/package_loader.h"
#include "host/commands/package_routines.h"
#include "package/datasets/sweep_exports.h"
#include "rtl/text.h"
#include "vcl/classes.h"

namespace zorv {

namespace {

// The sweep's entry points in the loaded package.
struct SweepRoutines {
  decltype(&ZORVIDEx_LoadCloseRules) LoadRules = nullptr;
  decltype(&ZORVIDEx_FreeCloseRules) FreeRules = nullptr;
  decltype(&ZORVIDEx_SweepForm) Sweep = nullptr;
};

bool FindRoutines(const TPackageLoader& loader, SweepRoutines& routines) {
  return FindPackageRoutine(loader, "ZORVIDEx_LoadCloseRules", routines.LoadRules) &&
         FindPackageRoutine(loader, "ZORVIDEx_FreeCloseRules", routines.FreeRules) &&
         FindPackageRoutine(loader, "ZORVIDEx_SweepForm", routines.Sweep);
}

std::string ComponentName(const TComponent* component) {
  return component->Name().empty() ? "(" + component->ClassName() + " without a name)" : component->Name();
}

// Components of classes no catalogue describes are none the sweep knows: one that the
// form file leaves active or connected may be an open dataset or a live connection, and
// is named, so that a clean run is not taken for a form without any.
void NoteUnknownActive(TFormBatch& batch, TFormEditor& form) {
  if (!form.Form()) return;
  for (TComponent* c : form.Form()->Components()) {
    if (!IsGuessedClass(c->ClassType())) continue;
    for (const char* property : {"Active", "Connected"}) {
      const TExtraProp* value = c->FindExtraProp(property);
      if (value == nullptr || !SameText(value->Value.AsString(), "True")) continue;
      batch.Note(form,
                 ComponentName(c) + "." + property + " = True: left as it is, " + c->ClassName() +
                     " is in no class catalogue (--catalogue FILE describes it)",
                 {ObjectPath(form.Form()->Root(), c), c->ClassName(), {{"property", property}, {"value", "True"}}});
    }
  }
}

void SweepForms(TFormBatch& batch, const SweepRoutines& routines, const TCloseRules* rules) {
  for (TFormEditor* form : batch.Forms()) {
    batch.Begin(*form);
    NoteUnknownActive(batch, *form);
    TSweepReport report = [&](const TSweepChange& change) {
      const std::string where = ComponentName(change.Component) + "." + change.Property;
      TBatchDetail detail{ObjectPath(form->Form()->Root(), change.Component), change.Component->ClassName(),
                          {{"property", change.Property}}};
      if (change.Kind == TSweepChange::Skipped) {
        detail.Members.emplace_back("skipped", change.Detail);
        batch.Note(*form, where + ": skipped, not a Boolean property (" + change.Detail + ")", detail);
      } else {
        detail.Members.insert(detail.Members.end(), {{"from", "True"}, {"to", "False"}});
        batch.Change(*form, where + ": True -> False", detail);
      }
    };
    std::string failure;
    if (routines.Sweep(form, rules, &report, &failure) < 0)
      batch.Failure(ShownFileName(form->GetFileName()) + ": " + failure);
  }
}

}  // namespace

int CloseDataSets(const std::vector<std::string>& files, const std::string& rulesFile,
                  const TFormBatchOptions& options, std::ostream& out, std::ostream& err) {
  TFormBatch batch(options, out, err);
  TPackageLoaderEvents events;
  events.Failure = [&err](const std::string& m) { err << "zorv: " << m << "\n"; };
  TPackageLoader loader(events);  // unloaded before the batch's IDE session ends
  loader.StartUp();
  SweepRoutines routines;
  if (!FindRoutines(loader, routines)) {
    err << "zorv: " << PackageRoutinesMissing("sweep forms") << "\n";
    return 2;
  }
  std::string failure;
  TCloseRules* rules = routines.LoadRules(rulesFile.c_str(), &failure);
  if (rules == nullptr)
    batch.Failure("The close rules could not be read (" + failure + "): datasets are closed, no rule is applied");
  batch.Open(files);
  try {
    SweepForms(batch, routines, rules);
  } catch (...) {
    routines.FreeRules(rules);
    throw;
  }
  routines.FreeRules(rules);
  return batch.Finish();
}

namespace {

[[maybe_unused]] const bool registered = RegisterCommand(
    {"close-datasets", "Close the datasets and connections left open on the forms of Delphi or Lazarus files",
     [](CLI::App& app) {
       auto files = std::make_shared<std::vector<std::string>>();
       auto rules = std::make_shared<std::string>();
       auto options = std::make_shared<TFormBatchOptions>();
       app.add_option("files", *files, "Projects (.dpr, .lpi, .lpr), units (.pas, .pp) or forms (.dfm, .lfm)")->required();
       app.add_option("--rules", *rules, "A close-rules table file (default: the package's ZORVIDEx_CLDTS.xml)");
       auto* dryRun = app.add_flag("--dry-run", options->DryRun, "Print what would change; write nothing");
       app.add_flag("--check", options->Check, "Write nothing; exit 1 when anything would change")
           ->excludes(dryRun);
       app.add_option("--catalogue", options->Catalogues, "A class catalogue file of your own (repeatable)");
       AddCodePageOption(app);
       AddFormatOption(app, options->Format);
       AddJobsOption(app, options->Jobs);
       return [=] { return CloseDataSets(*files, *rules, *options, std::cout, std::cerr); };
     },
     "zorv close-datasets examples/Project1.dpr --check   # exit 1 when a form holds an open dataset"});

}  // namespace

}  // namespace zorv

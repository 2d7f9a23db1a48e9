// zorv inspect FILE...: opens projects, units and forms as modules and prints each module,
// its file editors and its designed form's components with their classes, class chains,
// parents and the published values that are not at their defaults.
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "host/ide/class_catalogue.h"
#include "host/commands/batch_jobs.h"
#include "host/commands/cli.h"
#include "host/commands/commands.h"
#include "host/commands/form_batch.h"
#include "host/ide/designed_form.h"
#include "host/ide/ide.h"
#include "host/ide/modules.h"
#include "host/commands/output_format.h"
#include "vcl/controls.h"

namespace fs = std::filesystem;

namespace zorv {

namespace {

std::string Shown(const std::string& file) { return ShownFileName(file); }

std::string Chain(TClass cls) {
  std::string text;
  for (const std::string& name : ParentChain(cls)) text += (text.empty() ? "" : " < ") + name;
  return text;
}

// What inspect prints of a component, gathered once for every format.
struct TComponentFacts {
  std::string Name, Class, Parent;
  std::vector<std::string> Chain;
  bool Guessed = false, Inherited = false;
  std::vector<std::pair<std::string, std::string>> Values;
};

TComponentFacts FactsOf(TDesignedForm& form, TComponent* c) {
  TComponentFacts facts;
  facts.Name = c->Name();
  facts.Class = c->ClassName();
  facts.Chain = ParentChain(c->ClassType());
  facts.Guessed = IsGuessedClass(c->ClassType());
  if (auto* control = dynamic_cast<TControl*>(c); control && control->Parent())
    facts.Parent = control->Parent()->Name();
  else if (c->Owner())
    facts.Parent = c->Owner()->Name();
  facts.Inherited = form.IsInherited(c);
  // Values relative to the component's own form or frame.
  const TComponent* scope = form.Root();
  for (const TComponent* o = c->Owner(); o && o != form.Root(); o = o->Owner())
    if (o->Owner() == form.Root()) scope = o;
  for (const auto& [name, value] : NonDefaultValues(c, scope)) facts.Values.emplace_back(name, value);
  return facts;
}

// The components as one JSON object a line, or as annotations at their objects' lines (a
// class in no catalogue as a warning: its values are a guessed ancestor's).
void PrintFormAs(TOutputFormat format, std::ostream& out, TDesignedForm& form, TFormPlaces& places) {
  const std::string file = Shown(form.FileName());
  for (TComponent* c : form.Components()) {
    const TComponentFacts facts = FactsOf(form, c);
    const TFilePlace place = places.Of(form.FileName(), form.FileBytes(), ObjectPath(form.Root(), c));
    if (format == TOutputFormat::Github) {
      out << (facts.Guessed ? "::warning" : "::notice") << " file=" << GithubProperty(file);
      if (place.Line > 0) out << ",line=" << place.Line << ",col=" << place.Column;
      out << "::" << GithubMessage((facts.Name.empty() ? "(no name)" : facts.Name) + ": " + facts.Class);
      if (facts.Guessed) out << GithubMessage(" is in no class catalogue (--catalogue FILE)");
      out << "\n";
      continue;
    }
    TJsonLine line;
    line.Add("file", file);
    if (place.Line > 0) line.Add("line", place.Line).Add("column", place.Column);
    else line.AddNull("line").AddNull("column");
    line.Add("kind", "component").Add("component", facts.Name).Add("class", facts.Class);
    line.Add("class_chain", facts.Chain).Add("parent", facts.Parent).Add("inherited", facts.Inherited);
    line.Add("guessed", facts.Guessed).Add("values", facts.Values);
    out << line.Text() << "\n";
  }
}

void PrintForm(std::ostream& out, TDesignedForm& form) {
  TComponent* root = form.Root();
  for (TComponent* c : form.Components()) {
    int depth = 0;
    for (TComponent* o = c->Owner(); o; o = o->Owner()) ++depth;
    std::string indent(2 + 2 * static_cast<size_t>(depth), ' ');
    out << indent << (c->Name().empty() ? "(no name)" : c->Name()) << ": " << c->ClassName() << "\n";
    out << indent << "  class chain: " << Chain(c->ClassType()) << "\n";
    // A class no library or catalogue describes is read over a guessed ancestor: its chain
    // and the values that ancestor publishes are the guess's, not the class's own.
    if (IsGuessedClass(c->ClassType()))
      out << indent << "  guessed: " << c->ClassName() << " is in no class catalogue (--catalogue FILE)\n";
    std::string parent;
    if (auto* control = dynamic_cast<TControl*>(c); control && control->Parent())
      parent = control->Parent()->Name();
    else if (c->Owner())
      parent = c->Owner()->Name();
    if (!parent.empty()) out << indent << "  parent: " << parent << "\n";
    if (form.IsInherited(c)) out << indent << "  inherited\n";
    // Values relative to the component's own form or frame.
    const TComponent* scope = root;
    for (const TComponent* o = c->Owner(); o && o != root; o = o->Owner())
      if (o->Owner() == root) scope = o;
    for (const auto& [name, value] : NonDefaultValues(c, scope)) out << indent << "  " << name << " = " << value << "\n";
  }
}

}  // namespace

int Inspect(const std::vector<std::string>& files, const std::vector<std::string>& catalogues, std::ostream& out,
            std::ostream& err, TOutputFormat format, int jobs) {
  TIdeOptions options;
  options.CatalogueFiles = catalogues;
  // What the IDE reports while opening is a unit or form it could not open: a file that
  // cannot be read, exit code 2 as in every command.
  int status = 0;
  auto report = [&err, &status, format](const std::string& m) {
    if (format == TOutputFormat::Github) err << "::error::" << GithubMessage("zorv: " + m) << "\n";
    else err << "zorv: " << m << "\n";
    status = 2;
  };
  std::unique_ptr<TBatchJobs> workers;
  options.OnMessage = [&](const std::string& m) {
    if (!workers || !workers->Hold(m)) report(m);
  };
  TIdeSession session(options);
  TIde& ide = session.Ide();
  TJobsOptions grouping;
  grouping.Jobs = jobs;
  workers = std::make_unique<TBatchJobs>(ide, grouping, out, err);
  workers->Open(
      files,
      [&](const std::string& file) {
        try {
          ide.Open(file);
        } catch (const Exception& e) {
          report(e.Message());
        }
      },
      report);
  TFormPlaces places;
  for (TModule* m : ide.Modules()) {
    if (!workers->Prints(m)) continue;
    workers->Begin(m->GetFileName());
    const bool current = workers->IsCurrent(m);
    if (format != TOutputFormat::Text) {
      if (format == TOutputFormat::Json) {
        std::vector<std::string> editors;
        for (int i = 0; i < m->GetModuleFileCount(); ++i) editors.push_back(Shown(m->GetModuleFileEditor(i)->GetFileName()));
        out << TJsonLine()
                   .Add("file", Shown(m->GetFileName()))
                   .Add("kind", "module")
                   .Add("project", m->IsProject())
                   .Add("current", current)
                   .Add("files", editors)
                   .Text()
            << "\n";
      }
      if (m->Form() && m->Form()->Form()) PrintFormAs(format, out, *m->Form()->Form(), places);
      continue;
    }
    out << Shown(m->GetFileName()) << (m->IsProject() ? " (project)" : " (unit)") << (current ? " current" : "") << "\n";
    for (int i = 0; i < m->GetModuleFileCount(); ++i) {
      IPtr<IOTAEditor> editor = m->GetModuleFileEditor(i);
      bool isForm = static_cast<bool>(Supports<IOTAFormEditor>(editor));
      out << "  file " << i << ": " << Shown(editor->GetFileName()) << (isForm ? " (form)" : " (source)") << "\n";
      // The 8-bit text of a form reads as the code page says: which one, and why.
      if (isForm && m->Form() && m->Form()->Form())
        if (const auto& choice = m->Form()->Form()->CodePageChoice())
          out << "    code page: " << DescribeDfmCodePage(*choice) << "\n";
    }
    if (m->Form() && m->Form()->Form()) PrintForm(out, *m->Form()->Form());
  }
  if (workers->Worker()) {
    TJobTotals totals;
    totals.Code = status;
    workers->EndWorker(totals);
  }
  if (workers->Parent()) status = std::max(status, workers->Totals().Code);
  return status;
}

namespace {

[[maybe_unused]] const bool registered = RegisterCommand(
    {"inspect", "Print the modules, file editors and designed components of Delphi or Lazarus files", [](CLI::App& app) {
       auto files = std::make_shared<std::vector<std::string>>();
       auto catalogues = std::make_shared<std::vector<std::string>>();
       auto format = std::make_shared<TOutputFormat>(TOutputFormat::Text);
       app.add_option("files", *files, "Projects (.dpr, .lpi, .lpr), units (.pas, .pp) or forms (.dfm, .lfm)")->required();
       app.add_option("--catalogue", *catalogues, "A class catalogue file of your own (repeatable)");
       AddCodePageOption(app);
       AddFormatOption(app, *format);
       auto jobs = std::make_shared<int>(1);
       AddJobsOption(app, *jobs);
       return [files, catalogues, format, jobs] {
         return Inspect(*files, *catalogues, std::cout, std::cerr, *format, *jobs);
       };
     },
     "zorv inspect examples/Project1.dpr   # modules, file editors, designed components and their values"});

}  // namespace

}  // namespace zorv

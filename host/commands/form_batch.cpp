/*
 * Runs one batch command over forms: Open locks the folders and loads the files into an IDE
 * session, the command then reports each change or note as it works, and Finish saves the modified
 * modules and turns the run into a count line and an exit code. Every failure passes through
 * Failure, which sets a flag that is not cleared again. With workers, each one does its own forms
 * and hands its totals to the parent in Finish, so counts, saves and the exit code are settled in
 * the parent. Open must come before Forms and Finish, and Begin before the lines about a form.
 */
#include "host/commands/form_batch.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include <sys/stat.h>

#include "host/ide/designed_form.h"
#include "host/ide/modules.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/save_transaction.h"
#include "rtl/text.h"

namespace fs = std::filesystem;

namespace zorv {

namespace {

// The resolved folders of this process (symbolic links followed), so printing one more
// file of a folder costs one lstat, not a readlink for every step of its path. A folder
// moved while the command runs may still show under its old name.
fs::path ResolvedFolder(const fs::path& folder, std::error_code& ec) {
  // Keyed by the folder as it is spelled, so two spellings of one folder take an entry each.
  static std::unordered_map<std::string, fs::path> resolved;
  auto it = resolved.find(folder.native());
  if (it != resolved.end()) return it->second;
  fs::path path = fs::weakly_canonical(folder, ec);
  // A failed resolution is not kept, so the next file of that folder tries again.
  if (!ec) resolved.emplace(folder.native(), path);
  return path;
}

// fs::weakly_canonical of a file: its resolved folder and its name when the file is no
// symbolic link (a link, a name such as "..", or a file that cannot be examined goes
// the long way).
fs::path ResolvedFile(const std::string& file, std::error_code& ec) {
  fs::path absolute = fs::absolute(file, ec);
  if (ec) return {};
  const fs::path name = absolute.filename();
  struct stat info {};
  // lstat examines the link itself where stat would follow it, and only a plain name may be joined
  // to a resolved folder. The name is empty when the path ends in a slash.
  if (name.empty() || name == "." || name == ".." || ::lstat(absolute.c_str(), &info) != 0 || S_ISLNK(info.st_mode))
    return fs::weakly_canonical(file, ec);
  // With /home/u/app a link to /srv/app, the file /home/u/app/Main.dfm becomes /srv/app/Main.dfm.
  fs::path folder = ResolvedFolder(absolute.parent_path(), ec);
  if (ec) return {};
  return folder / name;
}

}  // namespace

std::string ShownFileName(const std::string& file) {
  // As fs::relative(file, current folder), both sides resolved.
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  if (ec) return file;
  const fs::path base = ResolvedFolder(here, ec);
  if (ec) return file;
  const fs::path target = ResolvedFile(file, ec);
  if (ec) return file;
  // Purely textual, hence both sides resolved first. From /work/app, /work/app/forms/Main.dfm
  // gives forms/Main.dfm, while /work/lib/A.pas gives ../lib/A.pas and is shown as given.
  fs::path rel = target.lexically_relative(base);
  if (rel.empty() || rel.string().rfind("..", 0) == 0) return file;
  return rel.string();
}

namespace {

// The callback keeps the batch's address, which is why the batch must stay where it was built; the
// class forbids copying.
TIdeOptions SessionOptions(const TFormBatchOptions& options, TFormBatch* batch) {
  TIdeOptions ide;
  ide.CatalogueFiles = options.Catalogues;
  // What the IDE reports while opening is a unit or form it could not read; later, a
  // form that could not be saved.
  ide.OnMessage = [batch](const std::string& message) { batch->Message(message); };
  return ide;
}

}  // namespace

// fOptions is declared before fSession, so it already holds the moved options when SessionOptions
// reads them. Reordering the members would break that.
TFormBatch::TFormBatch(TFormBatchOptions options, std::ostream& out, std::ostream& err)
    : fOptions(std::move(options)), fOut(out), fErr(err), fSession(SessionOptions(fOptions, this)) {}

namespace {

// What the batch commands work on. The IDE opens any other file as a unit without a form:
// a mistyped or wrong file would be swept, found clean and pass a --check.
bool IsProjectFile(const std::string& file) {
  const std::string ext = fs::path(file).extension().string();
  for (const char* known : {".dpr", ".pas", ".dfm", ".lpi", ".lpr", ".pp", ".lfm"})
    if (SameText(ext, known)) return true;
  return false;
}

}  // namespace

void TFormBatch::Open(const std::vector<std::string>& files, TJobsOptions grouping) {
  // Taken once, before the first file is read; a second Open keeps the lock and its mode. A run
  // that will not write takes the shared lock.
  if (!fLocks)
    fLocks = std::make_unique<TFileLockScope>(!OnlyLooking() && fOptions.Save ? TLockMode::Exclusive : TLockMode::Shared);
  // Turns a wrong kind of file or an Exception into a failure, so the run continues and ends with
  // exit code 2.
  auto open = [this](const std::string& file) {
    if (!IsProjectFile(file)) {
      Failure(file + ": not a project, unit or form (.dpr, .pas, .dfm) nor a Lazarus one (.lpi, .lpr, .pp, .lfm)");
      return;
    }
    try {
      Ide().Open(file);
    } catch (const Exception& e) {
      Failure(e.Message());
    }
  };
  // The command line's job count replaces whatever the caller put in grouping.
  grouping.Jobs = fOptions.Jobs;
  // Must exist before the files open: messages raised while opening arrive in Message, which asks
  // fJobs first.
  fJobs = std::make_unique<TBatchJobs>(Ide(), grouping, fOut, fErr);
  fJobs->Open(files, open, [this](const std::string& message) { Failure(message); });
}

void TFormBatch::Begin(TFormEditor& form, TFormEditor* trigger) {
  if (fJobs) fJobs->Begin(form.Module()->GetFileName(), trigger ? trigger->Module()->GetFileName() : "");
}

std::vector<TFormEditor*> TFormBatch::Forms() const {
  std::vector<TFormEditor*> forms;
  if (fJobs && fJobs->Parent()) return forms;  // the workers did them
  // Modules without a form, or whose editor holds no designed form, are left out. The pointers
  // still belong to the modules.
  for (TModule* module : Ide().Modules())
    if (module->Form() && module->Form()->Form()) forms.push_back(module->Form());
  return forms;
}

void TFormBatch::Emit(const char* kind, TFormEditor& form, const std::string& text, const TBatchDetail& detail) {
  const std::string file = ShownFileName(form.GetFileName());
  // Text lines carry no position, so they leave before the form file is parsed for one.
  if (fOptions.Format == TOutputFormat::Text) {
    fOut << file << ": " << text << "\n";
    return;
  }
  TFilePlace place;
  // Looked up in the bytes as they were read, so the line fits the file before this run's changes.
  // Without a designed form the place stays 0.
  if (const TDesignedForm* designed = form.Form())
    place = fPlaces.Of(designed->FileName(), designed->FileBytes(), detail.Object);
  if (fOptions.Format == TOutputFormat::Github) {
    // A change is what CI should flag; a note is for the reader.
    fOut << "::" << (std::string(kind) == "change" ? "warning" : "notice") << " file=" << GithubProperty(file);
    // A full line reads ::warning file=Main.dfm,line=12,col=3::text; with no known line both
    // numbers are left out.
    if (place.Line > 0) fOut << ",line=" << place.Line << ",col=" << place.Column;
    fOut << "::" << GithubMessage(text) << "\n";
    return;
  }
  TJsonLine line;
  line.Add("file", file);
  // An unknown place is written as null, so a reader finds the same keys on every line.
  if (place.Line > 0) line.Add("line", place.Line).Add("column", place.Column);
  else line.AddNull("line").AddNull("column");
  const std::string root = form.Form() ? form.Form()->Root()->Name() : "";
  line.Add("kind", kind).Add("component", detail.Object.empty() ? root : detail.Object).Add("class", detail.Class);
  for (const auto& [name, value] : detail.Members) line.Add(name, value);
  line.Add("text", text);
  fOut << line.Text() << "\n";
}

// Counts every call but each form once: three changes on one form give 3 changes in 1 form.
void TFormBatch::Change(TFormEditor& form, const std::string& text, const TBatchDetail& detail) {
  Emit("change", form, text, detail);
  ++fChanges;
  if (std::find(fChangedForms.begin(), fChangedForms.end(), &form) == fChangedForms.end())
    fChangedForms.push_back(&form);
}

void TFormBatch::Note(TFormEditor& form, const std::string& text, const TBatchDetail& detail) {
  Emit("note", form, text, detail);
}

// Leaves fChanges alone, so code lines by themselves do not make --check return 1.
void TFormBatch::CodeChange(const std::string& file, int line, const std::string& text,
                            const std::vector<std::pair<std::string, std::string>>& members) {
  const std::string shown = ShownFileName(file);
  switch (fOptions.Format) {
    case TOutputFormat::Text: fOut << shown << ":" << line << ": " << text << "\n"; break;
    case TOutputFormat::Github:
      fOut << "::notice file=" << GithubProperty(shown) << ",line=" << line << "::" << GithubMessage(text) << "\n";
      break;
    case TOutputFormat::Json: {
      TJsonLine json;
      json.Add("file", shown).Add("line", line).Add("kind", "code");
      for (const auto& [name, value] : members) json.Add(name, value);
      fOut << json.Add("text", text).Text() << "\n";
      break;
    }
  }
}

// The order matters: fJobs may hold the message back, then a catching command collects it, and
// only what is left counts as a failure.
void TFormBatch::Message(const std::string& message) {
  if (fJobs && fJobs->Hold(message)) return;
  if (fCatching)
    fCaught.push_back(message);
  else
    Failure(message);
}

std::vector<std::string> TFormBatch::TakeMessages() {
  std::vector<std::string> caught;
  // The swap empties the list, so each message is handed out once.
  caught.swap(fCaught);
  return caught;
}

void TFormBatch::Failure(const std::string& message) {
  if (fOptions.Format == TOutputFormat::Github) fErr << "::error::" << GithubMessage("zorv: " + message) << "\n";
  else fErr << "zorv: " << message << "\n";
  fFailed = true;
}

int TFormBatch::Finish() {
  int saved = 0;
  const bool worker = fJobs && fJobs->Worker();
  if (!OnlyLooking() && fOptions.Save) {
    // Opened before the first Save, so that the saves below, and the parent's writes, wait for one
    // Commit.
    TSaveTransaction transaction;
    // Compared with saved to notice a refusal: three modified modules with one refused give
    // attempts 3 and saved 2.
    int attempts = 0;
    for (TModule* module : Ide().Modules()) {
      if (!module->Modified()) continue;
      ++attempts;
      if (module->Save(false, true)) ++saved;  // a refusal is reported as a failure
    }
    // A worker must go no further than EndWorker: the code below commits and prints, which is the
    // parent's part.
    if (worker) {
      // The parent writes them, with every other worker's, as one transaction.
      TJobTotals totals = Totals(saved);
      for (const std::string& file : transaction.Files()) totals.Saves.emplace_back(file, ReadFileBytes(file));
      totals.SaveFailed = !transaction.Failures().empty() || saved < attempts;
      fJobs->EndWorker(totals);
    }
    // One worker's failed save is enough to keep the parent from committing. The writes are still
    // tried, so each file that fails is reported.
    bool staged = true;
    if (fJobs && fJobs->Parent()) {
      const TJobTotals& totals = fJobs->Totals();
      staged = !totals.SaveFailed;
      for (const auto& [file, bytes] : totals.Saves) {
        try {
          WriteFileAtomically(file, bytes);
        } catch (const Exception& e) {
          Failure(e.Message());
          staged = false;
        }
      }
      saved += totals.Saved;
    }
    // When staged is false, Commit is not called at all.
    if (!staged || !transaction.Commit()) {
      for (const std::string& failure : transaction.Failures()) Failure(failure);
      // Said only if some module had seemed saved; otherwise the single failures already tell
      // everything.
      if (saved) Failure("nothing was saved: every file is left as it was, since one could not be saved");
      saved = 0;
    }
  }
  // Reached by workers of a run that saves nothing; the count line is left to the parent.
  if (worker) fJobs->EndWorker(Totals(saved));
  int changedForms = static_cast<int>(fChangedForms.size());
  // Added before anything below is printed or decided, since the refusals, the count and the exit
  // code all rest on these sums.
  if (fJobs && fJobs->Parent()) {
    const TJobTotals& totals = fJobs->Totals();
    fChanges += totals.Changes;
    changedForms += totals.Forms;
    fRefused += totals.Refused;
    if (totals.Failed) fFailed = true;
  }
  if (fRefused && fOptions.Format == TOutputFormat::Text) fOut << fRefused << " refused by the designer\n";
  std::string count = std::to_string(fChanges) + " change(s) in " + std::to_string(changedForms) + " form(s)";
  // Check is tested first, so it decides the wording when both --check and a dry run are set.
  if (fOptions.Check)
    count += fChanges ? "; --check: the forms need to change, nothing written" : "; --check: nothing to change";
  else if (fOptions.DryRun)
    count += "; dry run: nothing written";
  else if (!fOptions.Save)
    count += "; nothing saved";
  else
    count += "; " + std::to_string(saved) + " module(s) saved";
  if (fOptions.Format == TOutputFormat::Json) {
    TJsonLine line;
    line.Add("kind", "summary").Add("changes", fChanges).Add("forms", changedForms);
    line.Add("saved", saved).Add("text", count);
    fOut << line.Text() << "\n";
  } else {
    fOut << count << "\n";
  }
  // A failure outranks --check: a run with changes found and one unreadable file returns 2, not 1.
  if (fFailed) return 2;
  if (fOptions.Check && fChanges > 0) return 1;
  return 0;
}

}  // namespace zorv

namespace zorv {

TJobTotals TFormBatch::Totals(int saved) const {
  TJobTotals totals;
  // Code is never 1 here: whether --check found something is decided by the parent, from the
  // summed changes.
  totals.Code = fFailed ? 2 : 0;
  totals.Changes = fChanges;
  totals.Forms = static_cast<int>(fChangedForms.size());
  totals.Refused = fRefused;
  totals.Saved = saved;
  totals.Failed = fFailed;
  return totals;
}

}  // namespace zorv

#include "host/commands/form_batch.h"

#include <algorithm>
#include <filesystem>

#include "host/ide/modules.h"
#include "rtl/exceptions.h"
#include "rtl/save_transaction.h"
#include "rtl/text.h"

namespace fs = std::filesystem;

namespace zorv {

std::string ShownFileName(const std::string& file) {
  std::error_code ec;
  fs::path rel = fs::relative(file, fs::current_path(ec), ec);
  if (ec || rel.empty() || rel.string().rfind("..", 0) == 0) return file;
  return rel.string();
}

namespace {

TIdeOptions SessionOptions(const TFormBatchOptions& options, TFormBatch* batch) {
  TIdeOptions ide;
  ide.CatalogueFiles = options.Catalogues;
  // What the IDE reports while opening is a unit or form it could not read; later, a
  // form that could not be saved.
  ide.OnMessage = [batch](const std::string& message) { batch->Message(message); };
  return ide;
}

}  // namespace

TFormBatch::TFormBatch(TFormBatchOptions options, std::ostream& out, std::ostream& err)
    : fOptions(std::move(options)), fOut(out), fErr(err), fSession(SessionOptions(fOptions, this)) {}

namespace {

// What the batch commands work on. The IDE opens any other file as a unit without a form:
// a mistyped or wrong file would be swept, found clean and pass a --check.
bool IsDelphiFile(const std::string& file) {
  const std::string ext = fs::path(file).extension().string();
  return SameText(ext, ".dpr") || SameText(ext, ".pas") || SameText(ext, ".dfm");
}

}  // namespace

void TFormBatch::Open(const std::vector<std::string>& files) {
  if (!fLocks)
    fLocks = std::make_unique<TFileLockScope>(!OnlyLooking() && fOptions.Save ? TLockMode::Exclusive : TLockMode::Shared);
  for (const std::string& file : files) {
    if (!IsDelphiFile(file)) {
      Failure(file + ": not a project, unit or form (.dpr, .pas, .dfm)");
      continue;
    }
    try {
      Ide().Open(file);
    } catch (const Exception& e) {
      Failure(e.Message());
    }
  }
}

std::vector<TFormEditor*> TFormBatch::Forms() const {
  std::vector<TFormEditor*> forms;
  for (TModule* module : Ide().Modules())
    if (module->Form() && module->Form()->Form()) forms.push_back(module->Form());
  return forms;
}

std::string TFormBatch::Line(TFormEditor& form, const std::string& text) const {
  return ShownFileName(form.GetFileName()) + ": " + text + "\n";
}

void TFormBatch::Change(TFormEditor& form, const std::string& text) {
  fOut << Line(form, text);
  ++fChanges;
  if (std::find(fChangedForms.begin(), fChangedForms.end(), &form) == fChangedForms.end())
    fChangedForms.push_back(&form);
}

void TFormBatch::Note(TFormEditor& form, const std::string& text) { fOut << Line(form, text); }

void TFormBatch::Message(const std::string& message) {
  if (fCatching)
    fCaught.push_back(message);
  else
    Failure(message);
}

std::vector<std::string> TFormBatch::TakeMessages() {
  std::vector<std::string> caught;
  caught.swap(fCaught);
  return caught;
}

void TFormBatch::Failure(const std::string& message) {
  fErr << "zorv: " << message << "\n";
  fFailed = true;
}

int TFormBatch::Finish() {
  int saved = 0;
  if (!OnlyLooking() && fOptions.Save) {
    TSaveTransaction transaction;
    for (TModule* module : Ide().Modules()) {
      if (!module->Modified()) continue;
      if (module->Save(false, true)) ++saved;  // a refusal is reported as a failure
    }
    if (!transaction.Commit()) {
      for (const std::string& failure : transaction.Failures()) Failure(failure);
      if (saved) Failure("nothing was saved: every file is left as it was, since one could not be saved");
      saved = 0;
    }
  }
  fOut << fChanges << " change(s) in " << fChangedForms.size() << " form(s)";
  if (fOptions.Check)
    fOut << (fChanges ? "; --check: the forms need to change, nothing written" : "; --check: nothing to change");
  else if (fOptions.DryRun)
    fOut << "; dry run: nothing written";
  else if (!fOptions.Save)
    fOut << "; nothing saved";
  else
    fOut << "; " << saved << " module(s) saved";
  fOut << "\n";
  if (fFailed) return 2;
  if (fOptions.Check && fChanges > 0) return 1;
  return 0;
}

}  // namespace zorv

// What the batch commands over the forms of Delphi files share (zorv close-datasets,
// zorv rename): the files opened in the designer as the IDE opens them (a project with
// every unit it lists and their forms), one line per change, a count line, the changed
// forms saved unless the run only looks, and the exit code.
//
// Exit codes: 0 done (with --check: nothing would change); 1 with --check when something
// would change; 2 when a file could not be read or a changed form could not be saved.
// The other files are still done and reported.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/commands/batch_jobs.h"
#include "host/commands/output_format.h"
#include "host/ide/ide.h"
#include "rtl/file_locks.h"

namespace zorv {

class TFormEditor;

struct TFormBatchOptions {
  bool DryRun = false;  // change nothing on disk
  bool Check = false;   // change nothing on disk; exit 1 when something would change
  std::vector<std::string> Catalogues;
  bool Save = true;  // save the changed modules when not only looking
  TOutputFormat Format = TOutputFormat::Text;
  // Workers at once (batch_jobs.h); 1: one process, as long as the forms fit in one job.
  int Jobs = 1;
};

// What a line says, for the formats other than text: the object the line is about (its
// name in the form file, "" for the root, and its class) and the line's own members
// ("property", "from", "to"; "current", "proposed", "refused").
struct TBatchDetail {
  std::string Object;
  std::string Class;
  std::vector<std::pair<std::string, std::string>> Members;
};

// A file name as the user best reads it: relative to the working folder when it lies
// under it, else as given.
std::string ShownFileName(const std::string& file);

class TFormBatch {
public:
  // The IDE session the batch runs in (packages loaded for it must be unloaded before
  // the batch ends).
  TFormBatch(TFormBatchOptions options, std::ostream& out, std::ostream& err);
  TFormBatch(const TFormBatch&) = delete;
  TFormBatch& operator=(const TFormBatch&) = delete;

  TIde& Ide() const { return fSession.Ide(); }
  bool OnlyLooking() const { return fOptions.DryRun || fOptions.Check; }

  // Opens the files (projects, units, forms); a file that is none of them, or one or a
  // form of it that cannot be read, is reported and makes the exit code 2. From here to
  // the end of the batch the folders of the files read are locked: exclusively when the
  // batch saves, so no other zorv reads or writes them between this read and that save.
  // With more than one job (TFormBatchOptions::Jobs), this process plans and starts the
  // workers, and each worker returns from here with its own forms open: the command goes
  // on as in one process; the parent returns with no form open once the workers ended
  // (their output printed), and Finish adds up their counts and saves their changes.
  // grouping: what joins forms into one group besides what they are (rename's needs).
  void Open(const std::vector<std::string>& files, TJobsOptions grouping = {});
  // The form editors of the open modules, in the IDE's order.
  std::vector<TFormEditor*> Forms() const;

  // What follows is about this form, worked on at the turn of trigger (a form renamed
  // before the heirs that come first): so a run over workers prints it in its place.
  void Begin(TFormEditor& form, TFormEditor* trigger = nullptr);
  // Proposals the designer refused, for the line before the count (text format).
  void Refused(int count) { fRefused += count; }
  int RefusedCount() const { return fRefused; }
  // One change on a form: "FILE: text", counted.
  void Change(TFormEditor& form, const std::string& text, const TBatchDetail& detail = {});
  // A line about a form that is not a change (something passed over): "FILE: text".
  void Note(TFormEditor& form, const std::string& text, const TBatchDetail& detail = {});
  // A change in a unit's code: "FILE:LINE: text".
  void CodeChange(const std::string& file, int line, const std::string& text,
                  const std::vector<std::pair<std::string, std::string>>& members);
  TOutputFormat Format() const { return fOptions.Format; }
  // A failure: "zorv: message" on the error stream; the exit code becomes 2.
  void Failure(const std::string& message);
  // While catching, the designer's messages (why it refused a change the command tried)
  // are kept for the command to report instead of counting as failures.
  void CatchMessages(bool catching) { fCatching = catching; }
  std::vector<std::string> TakeMessages();
  // What the IDE tells the batch: caught, or else a failure.
  void Message(const std::string& message);

  // Saves every changed form's module (unless only looking) as one transaction: all of
  // them or, when one cannot be saved, none. Prints the count line and returns the exit
  // code.
  int Finish();

private:
  // What this process did, for the parent of the workers.
  TJobTotals Totals(int saved) const;
  void Emit(const char* kind, TFormEditor& form, const std::string& text, const TBatchDetail& detail);

  TFormBatchOptions fOptions;
  std::ostream& fOut;
  std::ostream& fErr;
  TIdeSession fSession;
  std::unique_ptr<TFileLockScope> fLocks;
  int fChanges = 0;
  std::vector<const TFormEditor*> fChangedForms;
  bool fFailed = false;
  bool fCatching = false;
  std::vector<std::string> fCaught;
  TFormPlaces fPlaces;
  int fRefused = 0;
  std::unique_ptr<TBatchJobs> fJobs;
};

}  // namespace zorv

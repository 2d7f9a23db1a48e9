// A batch command's forms spread over worker processes (--jobs N). Forms that depend on
// each other are one group: an ancestor and the forms inheriting from it, a frame and
// the forms placing it, forms referring to each other's components, and (when a rename
// follows them into the code) a form and the units naming its components. The groups go
// to workers, at most N at a time, each a fork of this process holding only its own
// forms, so that no process holds more than its share of the project.
//
// The parent opens the projects without their units, finds the groups from a light scan
// of the files, and forks; a worker opens its own units and returns to the command,
// which works on the forms open as it always does. Each worker's output goes to
// temporary files (unlinked from the start) and is printed by the parent in the order
// one process prints it; what the workers would save is saved by the parent in one
// transaction, all or nothing as in one process. The parent holds the folder locks for
// the whole run (the workers inherit them). A worker dies with the parent.
//
// A run whose forms fit in one job (--jobs 1 over a project that is not large, or all
// forms in one group) opens and works in this process as it always did.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace zorv {

class TIde;
class TModule;

// What the workers of a run add up to, for the parent's count line and saves.
struct TJobTotals {
  int Code = 0;  // the highest exit code a worker ended with
  int Changes = 0;
  int Forms = 0;
  int Refused = 0;
  int Saved = 0;
  bool Failed = false;      // a worker reported a failure
  bool SaveFailed = false;  // a save into a worker's transaction failed
  // The files the workers saved into their transactions, with their new bytes.
  std::vector<std::pair<std::string, std::string>> Saves;
};

struct TJobsOptions {
  int Jobs = 1;
  // Units naming a form's components in code go in the form's group (rename --code-references).
  bool CodeReferences = false;
  // Every form in one job: a run whose parts cannot be told apart (rename --form).
  bool Together = false;
};

// The machine's cores (those this process may run on): the default of --jobs.
int MachineCores();
// Adds --jobs N (default: the machine's cores) to a batch command.
void AddJobsOption(CLI::App& command, int& jobs);

class TBatchJobs {
public:
  TBatchJobs(TIde& ide, TJobsOptions options, std::ostream& out, std::ostream& err);
  ~TBatchJobs();
  TBatchJobs(const TBatchJobs&) = delete;
  TBatchJobs& operator=(const TBatchJobs&) = delete;

  // Opens the files as one process does, through open (which opens one and reports why
  // it could not). With more than one job: returns in each worker with its own forms
  // open, and in the parent when every worker has ended and its output is printed
  // (failure prints a message the parent kept of its own opening).
  void Open(const std::vector<std::string>& files, const std::function<void(const std::string&)>& open,
            const std::function<void(const std::string&)>& failure);
  // The parent of workers: the work is done and printed; only the totals are left.
  bool Parent() const { return fRole == TRole::Parent; }
  bool Worker() const { return fRole == TRole::Worker; }
  // While the parent plans, the IDE's messages are kept (true) to be printed in order.
  bool Hold(const std::string& message);
  // What is printed from here on is about the module of that file, worked on because
  // of the module of trigger (the one whose turn it was: a form is renamed before its
  // heirs, on the first heir's turn).
  void Begin(const std::string& moduleFile, const std::string& trigger = "");
  // Whether this process prints the module (a worker: only its own).
  bool Prints(TModule* module) const;
  // The module the run would leave current in one process (the last file's).
  bool IsCurrent(TModule* module) const;
  // In a worker: hands the totals and the output's order to the parent and ends the
  // process.
  [[noreturn]] void EndWorker(const TJobTotals& totals);
  // In the parent: what the workers added up to.
  const TJobTotals& Totals() const { return fTotals; }

  struct TPlan;
  struct TJob;

private:
  enum class TRole { Alone, Parent, Worker };
  void Plan(const std::vector<std::string>& files);
  void RunWorkers(const std::vector<std::string>& files, const std::function<void(const std::string&)>& open,
                  const std::function<void(const std::string&)>& failure);
  void StartWorker(size_t job, const std::vector<std::string>& files, const std::function<void(const std::string&)>& open);
  void Collect(size_t job, int status);
  void PrintReady(const std::function<void(const std::string&)>& failure);
  void Mark(int phase, int key);

  TIde& fIde;
  TJobsOptions fOptions;
  std::ostream& fOut;
  std::ostream& fErr;
  TRole fRole = TRole::Alone;
  bool fPlanning = false;
  int fPlanningGiven = -1;
  std::unique_ptr<TPlan> fPlan;
  std::vector<std::unique_ptr<TJob>> fJobs;
  TJobTotals fTotals;
  // A worker's own.
  size_t fJob = 0;
  int fPhase = 0;
  int fKey = -1;
};

}  // namespace zorv

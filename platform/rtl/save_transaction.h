// A run's saves as one transaction. While a TSaveTransaction is alive, WriteFileAtomically
// (files.h) checks the file and keeps its new bytes (a later read of the file in this
// process gets them); Commit then writes them all:
//   1. every new file beside its target (in the target folder's ".zorv-save" folder,
//      which git ignores through the .gitignore kept in it), flushed to the disk;
//   2. with more than one file, a journal of the replacements in each folder's
//      ".zorv-save", naming every folder that holds a copy;
//   3. the replacements, each a rename;
//   4. the journals and the folder's own files removed.
// A run killed during 3 leaves its journal in every folder it writes to: the next run
// that reads or writes a file there completes the replacements before anything else, and
// tells so. A run killed before its journals were all written replaced nothing: the next
// run removes its files. Every run holds a lock file in each ".zorv-save" it uses, so
// what a live run has there is never taken for a dead run's leftovers.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TSaveTransaction {
public:
  TSaveTransaction();
  // Not committed: nothing is written.
  ~TSaveTransaction();
  TSaveTransaction(const TSaveTransaction&) = delete;
  TSaveTransaction& operator=(const TSaveTransaction&) = delete;

  // The innermost live transaction, or null.
  static TSaveTransaction* Current();

  // Writes every file saved into the transaction, or none: false when a save into it
  // failed or a file cannot be written now, with the reasons in Failures() (those of
  // the saves were raised to their callers already).
  bool Commit();
  const std::vector<std::string>& Failures() const;
  // The files saved into the transaction, as their callers named them.
  std::vector<std::string> Files() const;

  struct TState;
  TState& State() { return *fState; }

private:
  std::unique_ptr<TState> fState;
  TSaveTransaction* fOuter;
};

// The name of the folder each written folder holds its temporary files and journals in.
extern const char* const kSaveFolderName;

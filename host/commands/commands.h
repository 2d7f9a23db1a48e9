// The host's batch commands as functions, for the command line and for tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/commands/form_batch.h"
#include "package/naming/naming_exports.h"

namespace zorv {

// zorv inspect: opens the files and prints every module, its file editors and its
// designed components. 0 when every file opened.
int Inspect(const std::vector<std::string>& files, const std::vector<std::string>& catalogues, std::ostream& out,
            std::ostream& err, TOutputFormat format = TOutputFormat::Text, int jobs = 1);
// zorv compile: opens the project (with the known packages when loadPackages), fires the
// compile notifications and saves the modules that changed. 0 when compiled and saved.
int CompileProject(const std::string& project, bool loadPackages, const std::vector<std::string>& catalogues,
                   std::ostream& out, std::ostream& err);
// zorv close-datasets: the package's dataset sweep over every form of the files, with the
// rules of rulesFile (empty: the package's own), the changed forms saved unless only
// looking. Exit codes as every batch over forms (form_batch.h).
int CloseDataSets(const std::vector<std::string>& files, const std::string& rulesFile,
                  const TFormBatchOptions& options, std::ostream& out, std::ostream& err);

// zorv rename: the naming standard's proposals on every form of the files, printed, and
// applied through the designer unless only looking; saved with Save. Exit codes as
// every batch over forms (form_batch.h), and 1 when the designer refused a name.
struct TRenameRequest {
  std::vector<std::string> Files;
  std::vector<std::string> FormNames;  // only these forms (the form's name or its unit's); empty: all
  TFormBatchOptions Batch;
  TNamingOptions Options;
  std::string NamingTable;  // empty: the package directory's ZORVIDEx_Nom.xml
  bool CodeReferences = false;
};
int RenameComponents(const TRenameRequest& request, std::ostream& out, std::ostream& err);

}  // namespace zorv

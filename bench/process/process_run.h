// One command line run as a fresh process, as a user runs it: its wall time, CPU time
// and peak resident memory (from wait4's resource use of that child alone).
#pragma once

#include <string>
#include <vector>

namespace zorv_bench {

struct TProcessRun {
  double WallSeconds = 0;
  double CpuSeconds = 0;  // user and system time of the child
  long PeakKiB = 0;       // ru_maxrss of the child
  int ExitCode = -1;      // the exit status, or 128 + the signal that ended it
  std::string Failure;    // empty when it could be started; else why not
};

// Runs argv[0] (searched on the PATH when it has no slash) with argv; its standard output
// goes to stdoutFile (default /dev/null), its standard error to stderrFile.
TProcessRun RunProcess(const std::vector<std::string>& argv, const std::string& stdoutFile = "/dev/null",
                       const std::string& stderrFile = "/dev/null");

}  // namespace zorv_bench

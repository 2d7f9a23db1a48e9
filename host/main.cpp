#include "host/commands/cli.h"
#include "host/commands/standard_output.h"

int main(int argc, char** argv) {
  // The commands' output through one buffer, written out before the process ends.
  zorv::TStandardOutput output;
  return zorv::RunCommandLine(argc, argv);
}

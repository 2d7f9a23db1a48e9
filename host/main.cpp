#include "host/commands/cli.h"

int main(int argc, char** argv) { return zorv::RunCommandLine(argc, argv); }

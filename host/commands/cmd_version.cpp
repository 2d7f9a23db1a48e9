// zorv version: what this host is.
#include <iostream>

#include "host/commands/cli.h"

namespace {

[[maybe_unused]] const bool registered = zorv::RegisterCommand(
    {"version", "Print the host's version", [](CLI::App&) {
       return [] {
         std::cout << "zorv 1.0 (hosts ZORVIDExperts 1.2)\n";
         return 0;
       };
     },
     "zorv version"});

}  // namespace

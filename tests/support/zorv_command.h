// Runs the host's command line in-process, as `zorv ARGS...`, with what it prints captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/commands/cli.h"

namespace zorv_test {

struct CommandRun {
  int Code;
  std::string Out, Err;
};

inline CommandRun Zorv(std::vector<std::string> args) {
  args.insert(args.begin(), "zorv");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  int code = zorv::RunCommandLine(static_cast<int>(argv.size()), argv.data());
  std::string out = ::testing::internal::GetCapturedStdout();
  return {code, out, ::testing::internal::GetCapturedStderr()};
}

}  // namespace zorv_test

// Every test of this program runs over a registry file of its own process, never the
// user's: the package reads (and may create keys in) the registry when it loads.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

class OwnRegistry : public ::testing::Environment {
public:
  void SetUp() override {
    fPath = ::testing::TempDir() + "zorv-registry-" + std::to_string(getpid()) + ".reg";
    std::filesystem::remove(fPath);
    setenv("ZORV_REGISTRY", fPath.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove(fPath); }

private:
  std::string fPath;
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new OwnRegistry);

}  // namespace

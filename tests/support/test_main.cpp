// The main of every test program. Before any test runs, the process gets a folder of its
// own inside this build for its temporary files (TEST_TMPDIR, read by ::testing::TempDir;
// TMPDIR, read by std::filesystem::temp_directory_path) and its registry file
// (ZORV_REGISTRY), so users, builds and test processes running at the same time never
// share a file, and the user's own registry is never touched. The paths are compiled in:
// the environment a test runner passes may not reach the test.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  const std::string folder = std::string(ZORV_TEST_TMPDIR) + "/" + std::to_string(getpid()) + "/";
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  std::filesystem::create_directories(folder);
  setenv("TEST_TMPDIR", folder.c_str(), 1);
  setenv("TMPDIR", folder.c_str(), 1);
  setenv("ZORV_REGISTRY", (folder + "registry.reg").c_str(), 1);
  setenv("ZORV_OUTPUT_DIR", ZORV_OUTPUT_DIR, 1);
  ::testing::InitGoogleMock(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::filesystem::remove_all(folder, error);
  return result;
}

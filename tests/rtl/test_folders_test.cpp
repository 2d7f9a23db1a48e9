// Every test process works in a folder of its own inside the build, whatever the test
// runner passed in its environment: two users or builds testing at once share no file.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rtl/registry.h"

namespace {

using ::testing::StartsWith;

std::string OwnFolder() { return std::string(ZORV_TEST_TMPDIR) + "/" + std::to_string(::getpid()) + "/"; }

TEST(TestFolders, TemporaryFilesAndTheRegistryAreTheProcesssOwn) {
  EXPECT_EQ(::testing::TempDir(), OwnFolder());
  EXPECT_THAT(std::filesystem::temp_directory_path().string() + "/", StartsWith(OwnFolder()));
  EXPECT_EQ(RegistryFilePath(), OwnFolder() + "registry.reg");
  EXPECT_TRUE(std::filesystem::is_directory(OwnFolder()));
}

}  // namespace

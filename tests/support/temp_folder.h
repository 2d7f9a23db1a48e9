// A new, empty folder of the test's own inside the process's temporary folder, removed
// with everything in it when the test is done (even a folder the test made read-only).
#pragma once

#include <stdlib.h>

#include <cerrno>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

namespace zorv_test {

class TempFolder {
public:
  explicit TempFolder(const std::string& prefix = "zorv") {
    std::string pattern = ::testing::TempDir() + prefix + "_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
      throw std::filesystem::filesystem_error("cannot make a temporary folder", pattern,
                                              std::error_code(errno, std::generic_category()));
    fPath = buffer.data();
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(fPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(fPath, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return fPath; }
  // The path of a file (or folder) inside it.
  std::string File(const std::string& name) const { return (fPath / name).string(); }

private:
  std::filesystem::path fPath;
};

}  // namespace zorv_test

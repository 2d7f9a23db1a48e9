// Files a benchmark writes for itself: in the temporary folder under a name of this
// process, so users and runs at the same time never share one, and removed at exit.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace zorv_bench {

class BenchFile {
public:
  // NAME.EXTENSION becomes NAME_<pid>.EXTENSION in the temporary folder.
  BenchFile(const std::string& name, const std::string& extension)
      : Path(
            (std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + extension)).string()) {
  }
  ~BenchFile() {
    std::error_code ignored;
    std::filesystem::remove(Path, ignored);
  }
  BenchFile(const BenchFile&) = delete;
  BenchFile& operator=(const BenchFile&) = delete;
  const std::string Path;
};

}  // namespace zorv_bench

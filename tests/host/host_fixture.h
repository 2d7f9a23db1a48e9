// Helpers of the host's tests: a private copy of the example project, files read whole,
// and an IDE session over it.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "host/ide/ide.h"
#include "host/ide/modules.h"
#include "tests/support/temp_folder.h"

namespace zorv_test {

namespace fs = std::filesystem;

inline std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Spit(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Replaces the first occurrence of from in text (the test fails when there is none).
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "not found: " << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A fresh copy of examples/ (or of a fixture folder) in a temporary folder.
class ProjectCopy {
public:
  explicit ProjectCopy(const fs::path& source = fs::path(ZORV_SOURCE_DIR) / "examples") {
    for (const auto& entry : fs::directory_iterator(source))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), Dir / entry.path().filename());
  }
  fs::path File(const std::string& name) const { return Dir / name; }
  std::string Read(const std::string& name) const { return Slurp(File(name)); }
  std::string Original(const std::string& name) const {
    return Slurp(fs::path(ZORV_SOURCE_DIR) / "examples" / name);
  }
  TempFolder Folder{"zorv-host"};
  fs::path Dir = Folder.Path();
};

// An IDE session; the messages it gives are kept.
struct IdeFixture : ::testing::Test {
  IdeFixture() {
    zorv::TIdeOptions options;
    options.OnMessage = [this](const std::string& m) { Messages.push_back(m); };
    Session = std::make_unique<zorv::TIdeSession>(options);
  }
  zorv::TIde& Ide() { return Session->Ide(); }
  zorv::TModule& Open(const std::string& name) { return Ide().Open(Project.File(name).string()); }
  zorv::TFormEditor& FormOf(const std::string& name) {
    zorv::TModule* m = Ide().Find(Project.File(name).string());
    EXPECT_NE(m, nullptr) << name;
    EXPECT_NE(m->Form(), nullptr) << name;
    return *m->Form();
  }

  ProjectCopy Project;
  std::vector<std::string> Messages;
  std::unique_ptr<zorv::TIdeSession> Session;
};

}  // namespace zorv_test

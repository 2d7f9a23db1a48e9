// Fuzzes the resolution of the paths projects and commands give: drive paths mapped
// through ZORV_DRIVE_<LETTER>, '\' separators, names of existing files matched without
// regard to case, and the unit paths of a project's uses clause. Nothing may crash or
// hang, a mapped drive path lands in its drive's folder, and the path helpers agree.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "host/ide/pascal_source.h"
#include "rtl/paths.h"

namespace {

// A drive C mapped to a folder holding a few files of mixed case, made once.
const std::string& DriveFolderOfC() {
  static const std::string folder = [] {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zorv_fuzz_paths_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Projeto" / "Forms");
    std::ofstream(dir / "Projeto" / "Unit1.pas") << "unit Unit1;";
    std::ofstream(dir / "Projeto" / "Forms" / "UFORM.DFM") << "object Form1: TForm1 end";
    ::setenv("ZORV_DRIVE_C", dir.c_str(), 1);
    return dir.string();
  }();
  return folder;
}

void CheckPath(const std::string& path) {
  if (ExtractFilePath(path) + ExtractFileName(path) != path) std::abort();
  const std::string local = LocalPath(path);
  FileExists(path);
  DirectoryExists(path);
  // A path on drive C stays inside the drive's folder as written (".." aside).
  if (path.size() >= 3 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':' && (path[2] == '\\' || path[2] == '/') &&
      path.find("..") == std::string::npos && path.find('\0') == std::string::npos &&
      local.rfind(DriveFolderOfC(), 0) != 0)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DriveFolderOfC();
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckPath(text);
  CheckPath("C:\\" + text);
  for (const zorv::TProjectUnit& unit : zorv::ParseProjectSource(text).Units) {
    CheckPath(unit.FileName);
    CheckPath("C:\\Projeto\\" + unit.FileName);
  }
  return 0;
}

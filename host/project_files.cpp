/*
 * Turns a file name or path into the path of an existing regular file, trying the given spelling
 * before any directory entry that SameIdent accepts. An empty string means nothing was found.
 */
#include "host/project_files.h"

#include <vector>

#include "host/pascal_source.h"

namespace fs = std::filesystem;

namespace zorv {

std::string FindInDir(const fs::path& dir, const std::string& name) {
  fs::path exact = dir / name;
  std::error_code ec;
  if (fs::is_regular_file(exact, ec)) return exact.string();
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file(ec) && SameIdent(entry.path().filename().string(), name)) return entry.path().string();
  return {};
}

std::string FindPath(const fs::path& path) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) return path.string();
  fs::path at = path.root_path();
  const fs::path relative = path.relative_path();
  const std::vector<fs::path> parts(relative.begin(), relative.end());
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    // Each part but the last must be a directory; the last must be a regular file.
    auto fits = [&](const fs::path& p) { return last ? fs::is_regular_file(p, ec) : fs::is_directory(p, ec); };
    fs::path exact = at / parts[i];
    if (parts[i] == "." || parts[i] == ".." || fits(exact)) {
      at = exact;
      continue;
    }
    fs::path match;
    // For a relative path, at starts empty, so the current directory is listed, yet the result
    // gets no "./" in front.
    for (const auto& entry : fs::directory_iterator(at.empty() ? fs::path(".") : at, ec))
      if (SameIdent(entry.path().filename().string(), parts[i].string()) && fits(entry.path())) {
        match = at / entry.path().filename();
        break;
      }
    if (match.empty()) return {};
    at = match;
  }
  return at.string();
}

// Here ext includes its dot: /p/Unit1.pas with .dfm looks in /p for Unit1.dfm.
std::string Sibling(const std::string& file, const std::string& ext) {
  fs::path p(file);
  return FindInDir(p.parent_path(), p.stem().string() + ext);
}

}  // namespace zorv

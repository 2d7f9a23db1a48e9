#include "host/ide/project_files.h"

#include <chrono>
#include <map>
#include <vector>

#include "host/ide/pascal_source.h"

namespace fs = std::filesystem;

namespace zorv {

namespace {

// How long after a folder changed a listing of it may still miss a later change: a change
// within one tick of the file system's clock leaves the folder's time as it was. Coarse
// enough for every file system a project lives on (FAT keeps two seconds).
constexpr auto kClockTick = std::chrono::seconds(2);

struct TListedEntry {
  std::string Name;
  fs::file_type Type;  // as listed, not following a symbolic link
};

struct TListing {
  fs::file_time_type Changed;  // the folder's time of change when it was listed
  bool Trusted = false;        // listed more than a tick after that change
  std::vector<TListedEntry> Entries;
};

// Each folder's listing, in the order the system lists it, kept until the folder changes:
// a project's units and forms sit in a few folders, each looked up in many times.
std::map<std::string, TListing>& Listings() {
  static auto* listings = new std::map<std::string, TListing>();
  return *listings;
}

// The entries of dir; null when it cannot be listed.
const std::vector<TListedEntry>* ListingOf(const fs::path& dir) {
  if (dir.empty()) return nullptr;
  std::error_code ec;
  const fs::path folder = fs::absolute(dir, ec);
  if (ec) return nullptr;
  // The time first, the clock next, the entries last: a change from then on moves the time.
  const fs::file_time_type changed = fs::last_write_time(folder, ec);
  if (ec) return nullptr;
  auto kept = Listings().find(folder.string());
  if (kept != Listings().end() && kept->second.Trusted && kept->second.Changed == changed) return &kept->second.Entries;
  TListing listing;
  listing.Changed = changed;
  listing.Trusted = fs::file_time_type::clock::now() - changed > kClockTick;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::error_code typeError;
    listing.Entries.push_back({entry.path().filename().string(), entry.symlink_status(typeError).type()});
  }
  if (ec) {
    Listings().erase(folder.string());
    return nullptr;
  }
  TListing& stored = Listings()[folder.string()] = std::move(listing);
  return &stored.Entries;
}

// Whether the listed entry is a file (directory: a folder), following a symbolic link to
// what it names now.
bool Fits(const fs::path& path, fs::file_type type, bool directory) {
  std::error_code ec;
  if (type == fs::file_type::symlink || type == fs::file_type::unknown)
    return directory ? fs::is_directory(path, ec) : fs::is_regular_file(path, ec);
  return type == (directory ? fs::file_type::directory : fs::file_type::regular);
}

// The entry of dir whose name is name but for the case of letters a to z, first in the
// listing's order; empty when there is none.
fs::path MatchInDir(const fs::path& dir, const std::string& name, bool directory) {
  const std::vector<TListedEntry>* entries = ListingOf(dir);
  if (!entries) return {};
  for (const TListedEntry& entry : *entries)
    if (SameIdent(entry.Name, name) && Fits(dir / entry.Name, entry.Type, directory)) return dir / entry.Name;
  return {};
}

}  // namespace

std::string FindInDir(const fs::path& dir, const std::string& name) {
  fs::path exact = dir / name;
  std::error_code ec;
  if (fs::is_regular_file(exact, ec)) return exact.string();
  return MatchInDir(dir, name, false).string();
}

std::string FindPath(const fs::path& path) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) return path.string();
  fs::path at = path.root_path();
  const fs::path relative = path.relative_path();
  const std::vector<fs::path> parts(relative.begin(), relative.end());
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    auto fits = [&](const fs::path& p) { return last ? fs::is_regular_file(p, ec) : fs::is_directory(p, ec); };
    fs::path exact = at / parts[i];
    if (parts[i] == "." || parts[i] == ".." || fits(exact)) {
      at = exact;
      continue;
    }
    fs::path match = MatchInDir(at.empty() ? fs::path(".") : at, parts[i].string(), !last);
    if (match.empty()) return {};
    at = at / match.filename();
  }
  return at.string();
}

std::string Sibling(const std::string& file, const std::string& ext) {
  fs::path p(file);
  return FindInDir(p.parent_path(), p.stem().string() + ext);
}

}  // namespace zorv

#include "host/ide/project_files.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "host/ide/pascal_source.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/text.h"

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
  // The entries by their names with the letters a to z in lower case, in the listing's
  // order: a name looked for in a folder of many files is found without a walk over them.
  std::unordered_map<std::string, std::vector<size_t>> ByName;
};

std::string FoldedName(const std::string& name) {
  std::string folded = name;
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

// Each folder's listing, in the order the system lists it, kept until the folder changes:
// a project's units and forms sit in a few folders, each looked up in many times.
std::map<std::string, TListing>& Listings() {
  static auto* listings = new std::map<std::string, TListing>();
  return *listings;
}

// The listing of dir; null when it cannot be listed.
const TListing* ListingOf(const fs::path& dir) {
  if (dir.empty()) return nullptr;
  std::error_code ec;
  const fs::path folder = fs::absolute(dir, ec);
  if (ec) return nullptr;
  // The time first, the clock next, the entries last: a change from then on moves the time.
  const fs::file_time_type changed = fs::last_write_time(folder, ec);
  if (ec) return nullptr;
  auto kept = Listings().find(folder.string());
  if (kept != Listings().end() && kept->second.Trusted && kept->second.Changed == changed) return &kept->second;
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
  for (size_t i = 0; i < listing.Entries.size(); ++i) listing.ByName[FoldedName(listing.Entries[i].Name)].push_back(i);
  TListing& stored = Listings()[folder.string()] = std::move(listing);
  return &stored;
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
  const TListing* listing = ListingOf(dir);
  if (!listing) return {};
  auto named = listing->ByName.find(FoldedName(name));
  if (named == listing->ByName.end()) return {};
  for (size_t i : named->second) {
    const TListedEntry& entry = listing->Entries[i];
    if (Fits(dir / entry.Name, entry.Type, directory)) return dir / entry.Name;
  }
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

namespace {

// Whether the unit's source has a {$R *.EXT} directive ("lfm" or "dfm"), in any case and
// spacing.
bool NamesFormResource(const std::string& lowerSource, const std::string& ext) {
  for (size_t at = lowerSource.find("{$r"); at != std::string::npos; at = lowerSource.find("{$r", at + 3)) {
    size_t i = at + 3;
    while (i < lowerSource.size() && (lowerSource[i] == ' ' || lowerSource[i] == '\t')) ++i;
    if (lowerSource.compare(i, ext.size() + 3, "*." + ext + "}") == 0) return true;
  }
  return false;
}

}  // namespace

std::string FormOfUnit(const std::string& unitFile) {
  std::string dfm = Sibling(unitFile, ".dfm");
  std::string lfm = Sibling(unitFile, ".lfm");
  if (dfm.empty() || lfm.empty()) return dfm.empty() ? lfm : dfm;
  std::string source;
  try {
    source = LowerCase(ReadFileBytes(unitFile));
  } catch (const Exception&) {
    return dfm;  // the unit's own read says why it cannot be read
  }
  return NamesFormResource(source, "lfm") && !NamesFormResource(source, "dfm") ? lfm : dfm;
}

std::string UnitOfForm(const std::string& formFile) {
  std::string pas = Sibling(formFile, ".pas");
  return pas.empty() ? Sibling(formFile, ".pp") : pas;
}

namespace {

// A unit's path as the .lpi writes it, from the .lpi's folder, spelt as on disk if there.
std::string LazarusUnitPath(const fs::path& dir, std::string written) {
  std::replace(written.begin(), written.end(), '\\', '/');
  fs::path p = (dir / written).lexically_normal();
  std::string found = FindPath(p);
  return found.empty() ? p.string() : found;
}

bool IsTrue(const pugi::xml_node& node) { return SameText(node.attribute("Value").as_string(), "True"); }

// Whether a unit file's text starts with `program` (a program kept in a .pas or .pp).
bool StartsAsProgram(const std::string& file) {
  const std::string ext = fs::path(file).extension().string();
  if (!SameText(ext, ".pas") && !SameText(ext, ".pp")) return false;
  try {
    return !ParseProjectSource(ReadFileBytes(file)).ProgramName.empty();
  } catch (const Exception&) {
    return false;  // the open says why it cannot be read
  }
}

}  // namespace

TLazarusProject ReadLazarusProject(const std::string& lpiFile) {
  const std::string bytes = ReadFileBytes(lpiFile);
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
  if (!parsed)
    throw EReadError(lpiFile + " is not a project file: " + parsed.description() + " at byte " +
                     std::to_string(parsed.offset));
  pugi::xml_node options = doc.child("CONFIG").child("ProjectOptions");
  pugi::xml_node units = options.child("Units");
  if (!units) throw EReadError(lpiFile + " is not a project file: it lists no units");
  // Units are <Unit> elements, or <Unit0>, <Unit1>... in the older form; only those
  // marked part of the project belong to it (the others are files the session had open).
  std::vector<std::string> files;
  const fs::path dir = fs::path(lpiFile).parent_path();
  for (pugi::xml_node unit : units.children()) {
    if (std::string(unit.name()).rfind("Unit", 0) != 0) continue;
    std::string written = unit.child("Filename").attribute("Value").as_string();
    if (written.empty() || !IsTrue(unit.child("IsPartOfProject"))) continue;
    files.push_back(LazarusUnitPath(dir, written));
  }
  // The main unit: the one General/MainUnit numbers (the first by default), when it is a
  // program (a .lpr or .dpr, or a .pas or .pp that starts as one, as older projects have
  // it); else the first .lpr or .dpr listed.
  const int mainIndex = options.child("General").child("MainUnit").attribute("Value").as_int(0);
  auto isProgram = [](const std::string& f) {
    const std::string ext = fs::path(f).extension().string();
    return SameText(ext, ".lpr") || SameText(ext, ".dpr");
  };
  TLazarusProject project;
  size_t main = mainIndex >= 0 && static_cast<size_t>(mainIndex) < files.size() ? static_cast<size_t>(mainIndex) : 0;
  if (files.empty() || !(isProgram(files[main]) || StartsAsProgram(files[main]))) {
    auto it = std::find_if(files.begin(), files.end(), isProgram);
    if (it == files.end()) throw EReadError(lpiFile + " names no program (.lpr) among its units");
    main = static_cast<size_t>(it - files.begin());
  }
  project.MainFile = files[main];
  // A project also lists files that are no units (include files, a README): the program
  // names those in no uses clause, so they are no modules of the session either.
  auto isUnit = [](const std::string& f) {
    const std::string ext = fs::path(f).extension().string();
    return SameText(ext, ".pas") || SameText(ext, ".pp") || SameText(ext, ".p");
  };
  for (size_t i = 0; i < files.size(); ++i)
    if (i != main && isUnit(files[i])) project.Units.push_back(files[i]);
  return project;
}

}  // namespace zorv

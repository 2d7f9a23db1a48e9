// zorv snippets [list | search TEXT | show DESCRIPTION | add | export DIR | import DIR]:
// the snippet library from the command line, over the package directory's tables (or
// those of --tables DIR).
//
// Export writes one plain .pas file per snippet, in a folder per group:
//   DIR/<group id> <group description>/<position> <description>.pas
// The position is the snippet's place in the table, so the order of the table (across
// groups too) and snippets of one description survive; characters a file name cannot
// hold (and %) are written %XX. The file holds the snippet's text byte for byte. Import
// reads such a tree back in place of the table's snippets: export then import gives the
// same table. A .pas file added by hand needs no position (it comes after the numbered
// ones), and a folder may name its group by description alone.
//
// Exit codes: 0 done, 1 nothing found (or nothing to import), 2 error.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/client_dataset.h"
#include "host/commands/cli.h"
#include "host/ide/package_loader.h"
#include "host/commands/package_routines.h"
#include "host/ide/ide.h"
#include "package/snippets/snippets_exports.h"
#include "rtl/exceptions.h"
#include "rtl/file_locks.h"
#include "rtl/files.h"
#include "rtl/save_transaction.h"
#include "rtl/paths.h"
#include "rtl/text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kGroupsFile = "ZORVIDEx_TCs.xml";
constexpr const char* kSnippetsFile = "ZORVIDEx_CodeSnippets.xml";
constexpr int kDone = 0, kNothingFound = 1, kError = 2;
// The longest file name most file systems take, in bytes.
constexpr size_t kMaxFileName = 255;

// A failure of the command; its message names the file or folder concerned.
struct ESnippetsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Group {
  int32_t Id = 0;
  std::string Description;
};

struct Snippet {
  int32_t Group = 0;
  std::string Description;
  std::string Text;
};

// ---- The tables ----------------------------------------------------------------------

// The folder of the package's tables (--tables, else the known package's).
std::string TablesFolder(const std::string& given) {
  std::string failure;
  const std::string folder = zorv::PackageTablesFolder(given, failure);
  if (folder.empty()) throw ESnippetsError(failure);
  return folder;
}

// One table file of the folder, opened with the fields the package's dialogs declare (a
// file without them, or with other types, is refused). Their widths are the file's own:
// the table holds no more characters than its fields' definitions say. Closing it writes
// it back when a record was posted or deleted.
class TableFile {
public:
  TableFile(const std::string& folder, const std::string& file, bool editable)
      : fOwner(std::make_unique<TComponent>(nullptr)), fPath(IncludeTrailingPathDelimiter(folder) + file) {
    fTable = new TClientDataSet(fOwner.get());
    fTable->SetName("cds_Table");
    fTable->SetReadOnly(!editable);
    fTable->SetFileName(fPath);
  }
  ~TableFile() {
    try {
      fTable->Close();
    } catch (...) {  // Close() reports write failures; a destructor cannot
    }
  }

  void AddInteger(const std::string& name) {
    auto* field = new TIntegerField(fOwner.get());
    field->SetFieldName(name);
    field->SetDataSet(fTable);
  }
  // A text field of the width the file's definition gives it (the field itself cuts
  // nothing: size 0).
  void AddString(const std::string& name) {
    auto* field = new TStringField(fOwner.get());
    field->SetFieldName(name);
    field->SetSize(0);
    field->SetDataSet(fTable);
  }
  void Open() {
    if (!FileExists(fPath)) throw ESnippetsError(fPath + ": no such file");
    Guard([&] { fTable->Open(); });
  }
  // Writes the table back (when it changed) and closes it.
  void Close() {
    Guard([&] { fTable->Close(); });
  }
  // Runs an operation of the table, its failure naming the file.
  template <typename F>
  void Guard(F&& operation) {
    try {
      operation();
    } catch (const Exception& e) {
      throw ESnippetsError(fPath + ": " + e.Message());
    }
  }
  // Changes the table and writes it back. When a change fails, the file keeps what it
  // held: the table writes what it has when it closes, so the old bytes are put back.
  template <typename F>
  void Change(F&& operation) {
    std::string original;
    const bool kept = TryReadFileBytes(fPath, original);
    try {
      Guard(operation);
    } catch (...) {
      try {
        fTable->Close();
      } catch (...) {  // the old bytes go back below in any case
      }
      if (kept) WriteFileAtomically(fPath, original);
      throw;
    }
    Close();
  }

  TClientDataSet* Table() const { return fTable; }
  const std::string& Path() const { return fPath; }
  // The characters a text field of the open table holds, as its definition in the file
  // says; 0 when it names no width.
  size_t Width(const std::string& field) const {
    const zdb::TTableData& data = fTable->Table();
    return static_cast<size_t>(std::max(0, data.Column(data.FindColumn(field)).Size));
  }

private:
  std::unique_ptr<TComponent> fOwner;
  TClientDataSet* fTable = nullptr;
  std::string fPath;
};

std::unique_ptr<TableFile> OpenGroups(const std::string& folder) {
  auto file = std::make_unique<TableFile>(folder, kGroupsFile, false);
  file->AddInteger("id_tipo_cs");
  file->AddString("ds_tipo_cs");
  file->Open();
  return file;
}

std::unique_ptr<TableFile> OpenSnippets(const std::string& folder, bool editable) {
  auto file = std::make_unique<TableFile>(folder, kSnippetsFile, editable);
  file->AddInteger("id_tipo_cs");
  file->AddString("ds_code_Snipplet");
  file->AddString("tx_code_snipplet");
  file->Open();
  return file;
}

// The widths of a snippet's description and text in the open snippets table.
struct SnippetWidths {
  size_t Description = 0, Text = 0;
};

SnippetWidths WidthsOf(const TableFile& snippets) {
  return {snippets.Width("ds_code_Snipplet"), snippets.Width("tx_code_snipplet")};
}

std::vector<Group> ReadGroups(TableFile& file) {
  std::vector<Group> groups;
  TClientDataSet* table = file.Table();
  for (table->First(); !table->Eof(); table->Next())
    groups.push_back({table->FieldByName("id_tipo_cs")->AsInteger(), table->FieldByName("ds_tipo_cs")->AsString()});
  return groups;
}

// The snippets the table shows (under its filter), in table order.
std::vector<Snippet> ReadSnippets(TableFile& file) {
  std::vector<Snippet> snippets;
  TClientDataSet* table = file.Table();
  for (table->First(); !table->Eof(); table->Next())
    snippets.push_back({table->FieldByName("id_tipo_cs")->AsInteger(), table->FieldByName("ds_code_Snipplet")->AsString(),
                        table->FieldByName("tx_code_snipplet")->AsString()});
  return snippets;
}

const Group* FindGroup(const std::vector<Group>& groups, int32_t id) {
  for (const Group& group : groups)
    if (group.Id == id) return &group;
  return nullptr;
}

// A group given by its id or by its description (the letters a to z compared without
// regard to case); the first match in table order.
const Group* FindGroup(const std::vector<Group>& groups, const std::string& given) {
  int32_t id = 0;
  if (TryStrToInt(given, id))
    if (const Group* group = FindGroup(groups, id)) return group;
  for (const Group& group : groups)
    if (SameText(group.Description, given)) return &group;
  return nullptr;
}

std::string GroupTitle(const std::vector<Group>& groups, int32_t id) {
  const Group* group = FindGroup(groups, id);
  return IntToStr(id) + " " + (group ? group->Description : std::string("(no such group in ") + kGroupsFile + ")");
}

// ---- Text of the files ---------------------------------------------------------------

// A snippet's text from a file's bytes: UTF-8 as it is (without a byte-order mark an
// editor may have added), anything else read as Windows-1252, as Delphi 6 writes source.
std::string TextOfFile(const std::string& bytes) {
  if (IsValidUtf8(bytes)) return bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? bytes.substr(3) : bytes;
  return Win1252ToUtf8(bytes);
}

// A field of no width takes any text.
void CheckWidth(const std::string& what, const std::string& value, size_t width, const std::string& where) {
  if (width > 0 && Utf8Length(value) > width)
    throw ESnippetsError(where + ": the " + what + " is longer than " + std::to_string(width) + " characters");
}

// A description is one line of text, as the library's edit takes it: a line break would
// split the one line a snippet gets in the lists (and in its file's name).
void CheckDescriptionLine(const std::string& description, const std::string& where) {
  if (!IsValidUtf8(description)) throw ESnippetsError(where + ": the description is not UTF-8 text");
  if (std::any_of(description.begin(), description.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
    throw ESnippetsError(where + ": the description holds a line break or another control character");
}

// Characters a file name cannot hold on Linux or Windows, and % itself, as %XX.
std::string EncodeFileName(const std::string& text) {
  static const std::string kUnsafe = "%/\\<>:\"|?*";
  std::string out;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || kUnsafe.find(c) != std::string::npos) {
      static const char* kHex = "0123456789ABCDEF";
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// %XX back to its byte; a % not followed by two hexadecimal digits stays as it is.
std::string DecodeFileName(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%' && i + 2 < name.size()) {
      int high = HexDigit(name[i + 1]), low = HexDigit(name[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += name[i];
  }
  return out;
}

// The leading decimal number of a name followed by one blank (or the end), and what
// follows the blank.
bool SplitNumber(const std::string& name, int64_t& number, std::string& rest) {
  size_t digits = 0;
  while (digits < name.size() && digits < 9 && name[digits] >= '0' && name[digits] <= '9') ++digits;
  if (digits == 0 || (digits < name.size() && name[digits] != ' ')) return false;
  number = std::stoll(name.substr(0, digits));
  rest = digits < name.size() ? name.substr(digits + 1) : std::string();
  return true;
}

std::string FolderName(int32_t id, const std::vector<Group>& groups) {
  const Group* group = FindGroup(groups, id);
  return IntToStr(id) + (group && !group->Description.empty() ? " " + EncodeFileName(group->Description) : "");
}

// Writes what the command saved into the transaction: every file or none.
void CommitSaves(TSaveTransaction& transaction) {
  if (transaction.Commit()) return;
  std::string reasons;
  for (const std::string& failure : transaction.Failures()) reasons += (reasons.empty() ? "" : "; ") + failure;
  throw ESnippetsError(reasons.empty() ? "nothing was saved" : reasons);
}

// ---- The subcommands -----------------------------------------------------------------

int List(const std::string& folder) {
  auto groupsFile = OpenGroups(folder);
  auto snippetsFile = OpenSnippets(folder, false);
  const std::vector<Group> groups = ReadGroups(*groupsFile);
  const std::vector<Snippet> snippets = ReadSnippets(*snippetsFile);
  std::vector<int32_t> ids;
  for (const Group& group : groups)
    if (std::find(ids.begin(), ids.end(), group.Id) == ids.end()) ids.push_back(group.Id);
  for (const Snippet& snippet : snippets)  // snippets of a group the groups table lacks
    if (std::find(ids.begin(), ids.end(), snippet.Group) == ids.end()) ids.push_back(snippet.Group);
  for (int32_t id : ids) {
    std::cout << GroupTitle(groups, id) << "\n";
    for (const Snippet& snippet : snippets)
      if (snippet.Group == id) std::cout << "  " << snippet.Description << "\n";
  }
  return snippets.empty() ? kNothingFound : kDone;
}

// The filter of the snippets whose description or text contains text, as the snippet
// search builds it: by the loaded package's own routine.
std::string TextFilter(const std::string& text) {
  zorv::TIdeSession session;
  zorv::TPackageLoaderEvents events;
  events.Failure = [](const std::string& m) { std::cerr << "zorv: " << m << "\n"; };
  zorv::TPackageLoader loader(events);  // unloaded before the session ends
  loader.StartUp();
  decltype(&ZORVIDEx_SnippetTextFilter) textFilter = nullptr;
  if (!zorv::FindPackageRoutine(loader, "ZORVIDEx_SnippetTextFilter", textFilter))
    throw ESnippetsError(zorv::PackageRoutinesMissing("filter snippets"));
  std::string filter;
  textFilter(text.c_str(), &filter);
  return filter;
}

int Search(const std::string& folder, const std::string& text, bool ignoreCase) {
  const std::string filter = TextFilter(text);
  auto groupsFile = OpenGroups(folder);
  auto snippetsFile = OpenSnippets(folder, false);
  const std::vector<Group> groups = ReadGroups(*groupsFile);
  TClientDataSet* table = snippetsFile->Table();
  snippetsFile->Guard([&] {
    table->SetFilterOptions(ignoreCase ? static_cast<unsigned>(zdb::foCaseInsensitive) : 0u);
    table->SetFilter(filter);
    table->SetFiltered(true);
  });
  const std::vector<Snippet> found = ReadSnippets(*snippetsFile);
  for (const Snippet& snippet : found) std::cout << GroupTitle(groups, snippet.Group) << "\t" << snippet.Description << "\n";
  // An empty list alone reads as a failed run; say what was looked for.
  if (found.empty()) std::cerr << "zorv: no snippet holds " << text << (ignoreCase ? " (letter case ignored)" : "") << "\n";
  return found.empty() ? kNothingFound : kDone;
}

int Show(const std::string& folder, const std::string& description, const std::string& groupGiven) {
  std::optional<int32_t> groupId;
  if (!groupGiven.empty()) {
    auto groupsFile = OpenGroups(folder);
    const std::vector<Group> groups = ReadGroups(*groupsFile);
    const Group* group = FindGroup(groups, groupGiven);
    if (group == nullptr) throw ESnippetsError(groupsFile->Path() + ": no group " + groupGiven);
    groupId = group->Id;
  }
  auto snippetsFile = OpenSnippets(folder, false);
  for (const Snippet& snippet : ReadSnippets(*snippetsFile)) {
    if (groupId && snippet.Group != *groupId) continue;
    if (!SameText(snippet.Description, description)) continue;
    std::cout << snippet.Text;
    if (snippet.Text.empty() || snippet.Text.back() != '\n') std::cout << "\n";
    return kDone;
  }
  std::cerr << "zorv: no snippet described \"" << description << "\" in " << snippetsFile->Path() << "\n";
  return kNothingFound;
}

std::string ReadTextArgument(const std::string& file) {
  if (file == "-") {
    std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    return TextOfFile(bytes);
  }
  std::string bytes, reason;
  if (!TryReadFileBytes(file, bytes, &reason)) throw ESnippetsError(file + ": " + reason);
  return TextOfFile(bytes);
}

int Add(const std::string& folder, const std::string& groupGiven, const std::string& description,
        const std::string& file) {
  if (Trim(description).empty()) throw ESnippetsError("the description is empty");
  CheckDescriptionLine(description, "--description");
  const std::string text = ReadTextArgument(file);
  // The tables' folder stays locked from reading the table to writing it back, so two
  // adds at once keep both snippets.
  TFileLockScope locks(TLockMode::Exclusive);
  TSaveTransaction transaction;
  auto groupsFile = OpenGroups(folder);
  auto snippetsFile = OpenSnippets(folder, true);
  const SnippetWidths widths = WidthsOf(*snippetsFile);
  CheckWidth("description", description, widths.Description, "--description");
  CheckWidth("text", text, widths.Text, file);
  const std::vector<Group> groups = ReadGroups(*groupsFile);
  const Group* group = FindGroup(groups, groupGiven);
  if (group == nullptr) throw ESnippetsError(groupsFile->Path() + ": no group " + groupGiven);
  TClientDataSet* table = snippetsFile->Table();
  snippetsFile->Change([&] {
    table->Append();
    table->FieldByName("id_tipo_cs")->SetAsInteger(group->Id);
    table->FieldByName("ds_code_Snipplet")->SetAsString(description);
    table->FieldByName("tx_code_snipplet")->SetAsString(text);
    table->Post();
  });
  CommitSaves(transaction);
  std::cout << "Added \"" << description << "\" to group " << GroupTitle(groups, group->Id) << " in "
            << snippetsFile->Path() << "\n";
  return kDone;
}

int Export(const std::string& folder, const std::string& target) {
  auto groupsFile = OpenGroups(folder);
  auto snippetsFile = OpenSnippets(folder, false);
  const std::vector<Group> groups = ReadGroups(*groupsFile);
  const std::vector<Snippet> snippets = ReadSnippets(*snippetsFile);
  std::error_code error;
  const fs::path root = LocalPath(target);
  if (fs::exists(root, error) && !(fs::is_directory(root, error) && fs::is_empty(root, error)))
    throw ESnippetsError(target + ": exists and is not an empty folder");
  // Every name first, so that nothing is written for a library that cannot be exported;
  // then every file or none.
  TSaveTransaction transaction;
  const size_t width = std::max<size_t>(3, std::to_string(snippets.size()).size());
  std::vector<std::pair<fs::path, const Snippet*>> files;
  for (size_t i = 0; i < snippets.size(); ++i) {
    std::string position = std::to_string(i + 1);
    position.insert(0, width - position.size(), '0');
    const std::string name = position + " " + EncodeFileName(snippets[i].Description) + ".pas";
    if (name.size() > kMaxFileName)
      throw ESnippetsError(snippetsFile->Path() + ": the description \"" + snippets[i].Description +
                          "\" is too long for a file name");
    files.emplace_back(root / FolderName(snippets[i].Group, groups) / name, &snippets[i]);
  }
  try {
    fs::create_directories(root);
    for (const Group& group : groups) fs::create_directories(root / FolderName(group.Id, groups));
    for (const auto& [path, snippet] : files) {
      fs::create_directories(path.parent_path());
      WriteFileAtomically(path.string(), snippet->Text);
    }
    CommitSaves(transaction);
  } catch (const fs::filesystem_error& e) {
    throw ESnippetsError(e.path1().string() + ": " + e.code().message());
  } catch (const Exception& e) {
    throw ESnippetsError(e.Message());
  }
  std::cout << "Exported " << snippets.size() << " snippets of " << snippetsFile->Path() << " to " << target << "\n";
  return kDone;
}

// One .pas file of a tree being imported.
struct ImportedFile {
  bool Numbered = false;
  int64_t Position = 0;
  std::string SortKey;  // folder and file name, for files without a position
  Snippet Value;
};

int32_t GroupOfFolder(const fs::path& folder, const std::vector<Group>& groups) {
  const std::string name = folder.filename().string();
  int64_t id = 0;
  std::string rest;
  if (SplitNumber(name, id, rest)) return static_cast<int32_t>(id);
  const Group* group = FindGroup(groups, DecodeFileName(name));
  if (group == nullptr)
    throw ESnippetsError(folder.string() + ": names no group (\"<id> <description>\" or a description of " +
                        kGroupsFile + ")");
  return group->Id;
}

std::vector<ImportedFile> ReadTree(const fs::path& root, const std::vector<Group>& groups,
                                   const SnippetWidths& widths) {
  std::vector<ImportedFile> files;
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.path().filename().string().rfind('.', 0) == 0) continue;  // hidden
    if (entry.is_directory()) {
      folders.push_back(entry.path());
    } else if (SameText(entry.path().extension().string(), ".pas")) {
      throw ESnippetsError(entry.path().string() + ": a snippet's file must lie in its group's folder");
    }
  }
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) {
    const int32_t group = GroupOfFolder(folder, groups);
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string fileName = entry.path().filename().string();
      if (fileName.rfind('.', 0) == 0 || !SameText(entry.path().extension().string(), ".pas")) continue;
      if (!entry.is_regular_file()) throw ESnippetsError(entry.path().string() + ": not a regular file");
      ImportedFile file;
      std::string name = entry.path().stem().string(), rest;
      if (SplitNumber(name, file.Position, rest)) {
        file.Numbered = true;
        name = rest;
      }
      file.SortKey = folder.filename().string() + "/" + fileName;
      file.Value.Group = group;
      file.Value.Description = DecodeFileName(name);
      const std::string where = entry.path().string();
      CheckDescriptionLine(file.Value.Description, where);
      CheckWidth("description", file.Value.Description, widths.Description, where);
      std::string bytes, reason;
      if (!TryReadFileBytes(where, bytes, &reason)) throw ESnippetsError(where + ": " + reason);
      file.Value.Text = TextOfFile(bytes);
      CheckWidth("text", file.Value.Text, widths.Text, where);
      files.push_back(std::move(file));
    }
  }
  // Numbered files in their positions, then the others by folder and name.
  std::stable_sort(files.begin(), files.end(), [](const ImportedFile& a, const ImportedFile& b) {
    if (a.Numbered != b.Numbered) return a.Numbered;
    if (a.Numbered && a.Position != b.Position) return a.Position < b.Position;
    return a.SortKey < b.SortKey;
  });
  return files;
}

int Import(const std::string& folder, const std::string& source) {
  const fs::path root = LocalPath(source);
  std::error_code error;
  if (!fs::is_directory(root, error)) throw ESnippetsError(source + ": no such folder");
  TFileLockScope locks(TLockMode::Exclusive);
  TSaveTransaction transaction;
  auto groupsFile = OpenGroups(folder);
  auto snippetsFile = OpenSnippets(folder, true);
  const std::vector<Group> groups = ReadGroups(*groupsFile);
  std::vector<ImportedFile> files;
  try {
    files = ReadTree(root, groups, WidthsOf(*snippetsFile));
  } catch (const fs::filesystem_error& e) {
    throw ESnippetsError(e.path1().string() + ": " + e.code().message());
  }
  if (files.empty()) {
    std::cerr << "zorv: no snippet files (<group folder>/<description>.pas) in " << source << "; "
              << kSnippetsFile << " left as it was\n";
    return kNothingFound;
  }
  TClientDataSet* table = snippetsFile->Table();
  const int before = table->RecordCount();
  snippetsFile->Change([&] {
    table->EmptyDataSet();
    for (const ImportedFile& file : files) {
      table->Append();
      table->FieldByName("id_tipo_cs")->SetAsInteger(file.Value.Group);
      table->FieldByName("ds_code_Snipplet")->SetAsString(file.Value.Description);
      table->FieldByName("tx_code_snipplet")->SetAsString(file.Value.Text);
      table->Post();
    }
  });
  CommitSaves(transaction);
  std::cout << "Imported " << files.size() << " snippets from " << source << " into " << snippetsFile->Path()
            << " (in place of " << before << ")\n";
  return kDone;
}

// Runs a subcommand: a failure is reported on one line and gives exit code 2.
int Guarded(const std::function<int()>& run) {
  try {
    return run();
  } catch (const ESnippetsError& e) {
    std::cerr << "zorv: " << e.what() << "\n";
  } catch (const Exception& e) {
    std::cerr << "zorv: " << e.Message() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "zorv: " << e.what() << "\n";
  }
  return kError;
}

struct Arguments {
  std::string Tables, Text, Group, Description, File, Folder;
  bool IgnoreCase = false;
};

[[maybe_unused]] const bool registered = zorv::RegisterCommand(
    {"snippets", "The snippet library: list, search, show, add, export to .pas files, import them back",
     [](CLI::App& command) {
       auto args = std::make_shared<Arguments>();
       command.add_option("--tables", args->Tables,
                          "The folder of the tables (default: the package directory of the known packages)");
       command.fallthrough();
       CLI::App* list = command.add_subcommand("list", "List the groups and the descriptions of their snippets");
       CLI::App* search = command.add_subcommand("search", "List the snippets whose description or text holds TEXT");
       search->add_option("TEXT", args->Text, "The text to find (% and _ are wildcards)")->required();
       search->add_flag("-i,--ignore-case", args->IgnoreCase, "Ignore the letter case");
       CLI::App* show = command.add_subcommand("show", "Print the text of the snippet of that description");
       show->add_option("DESCRIPTION", args->Description, "The description (letter case ignored)")->required();
       show->add_option("--group", args->Group, "Only in this group (id or description)");
       CLI::App* add = command.add_subcommand("add", "Add a snippet with the text of FILE (- for standard input)");
       add->add_option("--group", args->Group, "The group (id or description)")->required();
       add->add_option("--description", args->Description, "The snippet's description")->required();
       add->add_option("FILE", args->File, "The file holding the snippet's text")->required();
       CLI::App* exportTo = command.add_subcommand("export", "Write every snippet to DIR/<group>/<n> <description>.pas");
       exportTo->add_option("DIR", args->Folder, "A new or empty folder")->required();
       CLI::App* importFrom = command.add_subcommand("import", "Replace the snippets by those of an exported tree");
       importFrom->add_option("DIR", args->Folder, "The folder written by export (or made alike)")->required();
       command.require_subcommand(0, 1);
       zorv::AddDetails(command,
                        "Without a subcommand: list. Export writes DIR/<group id> <group>/<position> "
                        "<description>.pas, one file a snippet, its text byte for byte (characters a file "
                        "name cannot hold, and %, as %XX); import replaces the snippets by such a tree, "
                        "so export then import gives the same table. A .pas file added by hand needs no "
                        "position, and its folder may name the group by description alone.\n"
                        "Exit codes: 0 done, 1 nothing found (or nothing to import), 2 error.");
       return [=] {
         return Guarded([&] {
           const std::string folder = TablesFolder(args->Tables);
           if (search->parsed()) return Search(folder, args->Text, args->IgnoreCase);
           if (show->parsed()) return Show(folder, args->Description, args->Group);
           if (add->parsed()) return Add(folder, args->Group, args->Description, args->File);
           if (exportTo->parsed()) return Export(folder, args->Folder);
           if (importFrom->parsed()) return Import(folder, args->Folder);
           (void)list;
           return List(folder);
         });
       };
     },
     "zorv snippets search Bookmark   # the snippets whose description or text holds Bookmark\n"
     "zorv snippets show \"Cursor de espera\" --tables package/data"});

}  // namespace

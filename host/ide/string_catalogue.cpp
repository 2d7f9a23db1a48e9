/*
 * Moves interface texts between a string table file and a PO catalogue, in both directions. Export
 * reads the table's rows, pairs each with the shipped text of the same context and writes the
 * entries out; import parses a catalogue, indexes its usable entries by context and walks the
 * table, posting the texts that differ. Both directions meet on the folded context, the key of
 * every map here. Table files are opened as a dataset whose owner component controls its lifetime,
 * while the shipped table is decoded straight from its packet bytes.
 */
#include "host/ide/string_catalogue.h"

#include <map>
#include <memory>

#include "db/client_dataset.h"
#include "db/data_packet.h"
#include "host/ide/package_loader.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/paths.h"
#include "rtl/text.h"

namespace zorv {

// Declared outside the unnamed namespace on purpose: inside it, this would name a different
// variable, local to this file, and not zorv::kShippedStringTable.
extern const char* const kShippedStringTable;

namespace {

const char* const kTableFile = "ZORVIDEx_msg.xml";
const char* const kPackageFile = "ZORVIDEx_1.bpl";
// Counted in characters and used for the import's warning; it has to agree with the size
// OpenStringTable gives the TX_REFERENTE field.
constexpr size_t kTextWidth = 400;  // TX_REFERENTE

// Both sides of a lookup must pass through here: "Form1.Caption" and "FORM1.CAPTION" become one
// key, and a context looked up unfolded would miss.
std::string FoldedContext(const std::string& context) { return UpperCase(context); }

// The table of a string table file, with the three declared fields, as the dialogs
// open it; the owner frees it (closing it writes it back when a row was posted).
// A table's error as the commands report it: naming the file ("FILE: Invalid data
// packet: ...") unless it does already.
std::string NamingTheFile(const std::string& reason, const std::string& path) {
  return reason.find(path) != std::string::npos ? reason : path + ": " + reason;
}

TClientDataSet* OpenStringTable(TComponent* owner, const std::string& path, bool readOnly) {
  auto* table = new TClientDataSet(owner);
  table->SetName("cds_Resources");
  const char* names[] = {"NM_FORM", "NM_COMPONENTE", "TX_REFERENTE"};
  const int sizes[] = {60, 60, 400};
  // The fields are attached before Open, so the dataset opens with these names and sizes. They
  // belong to owner, like the table itself.
  for (int i = 0; i < 3; ++i) {
    auto* field = new TStringField(owner);
    field->SetFieldName(names[i]);
    field->SetSize(sizes[i]);
    field->SetDataSet(table);
  }
  table->SetFileName(path);
  table->SetReadOnly(readOnly);
  try {
    table->Open();
  } catch (const EDatabaseError& e) {
    throw EFOpenError(NamingTheFile(e.Message(), path));
  }
  return table;
}

TStringRow CurrentRow(TClientDataSet* table) {
  return {table->FieldByName("NM_FORM")->AsString(), table->FieldByName("NM_COMPONENTE")->AsString(),
          table->FieldByName("TX_REFERENTE")->AsString()};
}

// The shipped text of each context (the last row of a context wins, as in lookups).
std::map<std::string, std::string> SourceTexts(const std::vector<TStringRow>& shipped) {
  std::map<std::string, std::string> texts;
  for (const TStringRow& row : shipped) texts[FoldedContext(StringContext(row))] = row.Text;
  return texts;
}

std::string Header(const TExportOptions& options) {
  std::string header = "Project-Id-Version: ZORVIDExperts 1.2\n";
  if (!options.Language.empty()) header += "Language: " + options.Language + "\n";
  header +=
      "MIME-Version: 1.0\n"
      "Content-Type: text/plain; charset=UTF-8\n"
      "Content-Transfer-Encoding: 8bit\n"
      "X-Source-Language: pt_BR\n";
  return header;
}

}  // namespace

std::string StringContext(const TStringRow& row) { return row.Form + "." + row.Key; }

std::vector<TStringRow> ReadStringRows(const std::string& packetBytes, const std::string& name) {
  zdb::TTableData data;
  zdb::TPacketInfo info;
  zdb::ReadDataPacket(packetBytes, data, info);
  const int form = data.FindColumn("NM_FORM"), key = data.FindColumn("NM_COMPONENTE"),
            text = data.FindColumn("TX_REFERENTE");
  // FindColumn gives a negative index for a column that is not there; all three are needed before
  // any row is read.
  if (form < 0 || key < 0 || text < 0) throw EConvertError(name + " is not a string table");
  std::vector<TStringRow> rows;
  for (size_t i = 0; i < data.RowCount(); ++i) {
    // Text is addressed by slot, not by row position, so each position is translated first. The
    // strings are copied out because data ends with this function.
    const uint32_t slot = data.SlotAt(i);
    rows.push_back({std::string(data.Text(slot, form)), std::string(data.Text(slot, key)),
                    std::string(data.Text(slot, text))});
  }
  return rows;
}

// The constant becomes a std::string up to its first zero byte, so the compiled-in packet has to
// be plain text.
std::vector<TStringRow> ShippedStringRows() { return ReadStringRows(kShippedStringTable, "the shipped string table"); }

std::string PackageStringTablePath() {
  EnsureDefaultRegistry(HostDirectory());
  std::string package;
  // The loop does not stop at a match: if several known packages have this file name, the last one
  // listed decides the folder.
  for (const TKnownPackage& known : ReadKnownPackages())
    if (SameText(ExtractFileName(known.Path), kPackageFile)) package = known.Path;
  if (package.empty()) return "";
  return LocalPath(ExtractFileDir(package)) + PathDelim + kTableFile;
}

// Works in two passes, because a later row of the same context can still replace the text. The
// first pass fixes each entry's place, spelling and msgid from the context's first row; the second
// compares the final text with the msgid. With "A" shipped for F.K, rows F.K="A" and f.k="B" give
// one entry: context F.K, msgid "A", msgstr "B".
TPoCatalogue StringTableToPo(const std::vector<TStringRow>& table, const std::vector<TStringRow>& shipped,
                            const TExportOptions& options) {
  const std::map<std::string, std::string> sources = SourceTexts(shipped);
  TPoCatalogue catalogue;
  catalogue.Header = Header(options);
  std::map<std::string, size_t> entryOf;  // folded context -> entry index
  std::vector<std::string> texts;         // the table's text of each entry
  for (const TStringRow& row : table) {
    const std::string context = StringContext(row);
    const std::string folded = FoldedContext(context);
    auto known = entryOf.find(folded);
    if (known != entryOf.end()) {
      texts[known->second] = row.Text;
      continue;
    }
    TPoEntry entry;
    entry.HasContext = true;
    entry.Context = context;
    auto source = sources.find(folded);
    entry.Id = source != sources.end() ? source->second : row.Text;
    // Taken before the push, the size is the index the new entry will get; texts grows in step, so
    // one index serves both vectors.
    entryOf[folded] = catalogue.Entries.size();
    catalogue.Entries.push_back(std::move(entry));
    texts.push_back(row.Text);
  }
  std::vector<TPoEntry> kept;
  for (size_t i = 0; i < catalogue.Entries.size(); ++i) {
    TPoEntry& entry = catalogue.Entries[i];
    if (entry.Id.empty() && texts[i].empty()) continue;
    // A text equal to its msgid leaves msgstr empty, which ImportStrings reads back as the msgid,
    // giving the same text.
    if (texts[i] != entry.Id || options.AllTranslated) entry.Str = texts[i];
    kept.push_back(std::move(entry));
  }
  catalogue.Entries = std::move(kept);
  return catalogue;
}

int ExportStrings(const std::string& tablePath, const std::string& poPath, const TExportOptions& options,
                  std::ostream& out, std::ostream& err) {
  std::vector<TStringRow> rows;
  {
    // The block ends the dataset's life, and with it its hold on the table, before the catalogue
    // is built and written.
    auto owner = std::make_unique<TComponent>(nullptr);
    TClientDataSet* table = OpenStringTable(owner.get(), tablePath, true);
    for (table->First(); !table->Eof(); table->Next()) rows.push_back(CurrentRow(table));
  }
  const TPoCatalogue catalogue = StringTableToPo(rows, ShippedStringRows(), options);
  size_t translated = 0;
  for (const TPoEntry& entry : catalogue.Entries) translated += !entry.Str.empty();
  WriteFileAtomically(LocalPath(poPath), WritePo(catalogue));
  out << "Exported " << catalogue.Entries.size() << " texts of " << tablePath << " to " << poPath << " ("
      << translated << " translated)\n";
  (void)err;
  return 0;
}

int ImportStrings(const std::string& tablePath, const std::string& poPath, std::ostream& out, std::ostream& err) {
  TPoCatalogue catalogue;
  try {
    catalogue = ParsePo(ReadFileBytes(LocalPath(poPath)), poPath);
  } catch (const EConvertError& e) {
    throw EReadError(e.Message());  // a catalogue that cannot be read: a file error
  }
  const std::map<std::string, std::string> sources = SourceTexts(ShippedStringRows());
  // Points into catalogue.Entries, so the catalogue must stay unchanged until the last report
  // below.
  std::map<std::string, const TPoEntry*> entries;
  size_t fuzzy = 0;
  for (const TPoEntry& entry : catalogue.Entries) {
    if (!entry.HasContext) {
      err << poPath << ":" << entry.Line << ": an entry without msgctxt names no row; left out\n";
    } else if (entry.Plural) {
      err << poPath << ":" << entry.Line << ": plural forms have no row; left out\n";
    } else if (entry.Fuzzy) {
      ++fuzzy;
    } else {
      // Contexts that differ only in case share a key, and the later entry replaces the earlier
      // one.
      entries[FoldedContext(entry.Context)] = &entry;
    }
  }

  size_t changed = 0, unchanged = 0;
  std::map<std::string, bool> used;
  auto owner = std::make_unique<TComponent>(nullptr);
  TClientDataSet* table = OpenStringTable(owner.get(), tablePath, false);
  for (table->First(); !table->Eof(); table->Next()) {
    const TStringRow row = CurrentRow(table);
    const std::string folded = FoldedContext(StringContext(row));
    auto found = entries.find(folded);
    if (found == entries.end()) continue;
    const TPoEntry& entry = *found->second;
    // Several rows may share a context. Each of them takes the text, but the warnings are given
    // once, at the first row. Neither warning stops the import of the entry.
    if (!used[folded]) {
      auto source = sources.find(folded);
      if (source != sources.end() && source->second != entry.Id)
        err << poPath << ":" << entry.Line << ": the source text of " << entry.Context
            << " has changed since this translation was made\n";
      // Characters are counted, not bytes: 400 accented letters of two bytes each fill 800 bytes
      // and still raise no warning.
      if (Utf8Length(entry.Str) > kTextWidth)
        err << poPath << ":" << entry.Line << ": the text of " << entry.Context << " is cut to " << kTextWidth
            << " characters\n";
    }
    used[folded] = true;
    const std::string text = entry.Str.empty() ? entry.Id : entry.Str;
    // Equal texts are passed over without Edit and Post, so an import that changes nothing posts
    // no row and gives Close nothing to write.
    if (text == row.Text) {
      ++unchanged;
      continue;
    }
    table->Edit();
    table->FieldByName("TX_REFERENTE")->SetAsString(text);
    table->Post();
    ++changed;
  }
  size_t unknown = 0;
  // Whatever the walk never marked as used has no row in the table; these come out in the order of
  // the folded contexts, not the catalogue's.
  for (const auto& [folded, entry] : entries) {
    if (used.count(folded)) continue;
    ++unknown;
    err << poPath << ":" << entry->Line << ": no row of " << tablePath << " has the context " << entry->Context
        << "; left out\n";
  }
  // Closed explicitly, not left to the owner's destructor, so that a failed write is raised as a
  // file error before the summary claims success.
  try {
    table->Close();  // writes the file when a text changed
  } catch (const EDatabaseError& e) {
    throw EFCreateError(NamingTheFile(e.Message(), tablePath));
  }
  out << "Imported " << poPath << " into " << tablePath << ": " << changed << " texts changed, " << unchanged
      << " already so";
  if (unknown) out << ", " << unknown << " unknown contexts";
  if (fuzzy) out << ", " << fuzzy << " fuzzy entries left out";
  out << "\n";
  return 0;
}

}  // namespace zorv

// The string table as a gettext catalogue: the PO reader and writer, and zorv strings
// export/import over a table file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/commands/cli.h"
#include "host/ide/po_file.h"
#include "host/ide/string_catalogue.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "tests/support/zorv_command.h"
#include "tests/support/packet_text.h"

namespace {

using ::testing::HasSubstr;
using zorv::TPoCatalogue;
using zorv::TPoEntry;

using zorv_test::CommandRun;
using zorv_test::Zorv;

// The running test's name is part of the path, so tests do not overwrite each other's files. Works
// only inside a test, as current_test_info() is null elsewhere.
std::string TestPath(const std::string& suffix) {
  return ::testing::TempDir() + "zorv_strings_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
         suffix;
}

// The values go into XML attributes without escaping, so callers write them ready for XML:
// "&#231;" for a c with cedilla, and no bare quote, ampersand or less-than sign.
std::string Row(const std::string& form, const std::string& key, const std::string& text) {
  return "<ROW NM_FORM=\"" + form + "\" NM_COMPONENTE=\"" + key + "\" TX_REFERENTE=\"" + text + "\"/>";
}

std::string StringTable(const std::string& rows) {
  return zdb_test::MakePacket("<FIELD attrname=\"NM_FORM\" fieldtype=\"string\" WIDTH=\"60\"/>"
                              "<FIELD attrname=\"NM_COMPONENTE\" fieldtype=\"string\" WIDTH=\"60\"/>"
                              "<FIELD attrname=\"TX_REFERENTE\" fieldtype=\"string\" WIDTH=\"400\"/>",
                              rows);
}

// The file name depends on the test alone, so a second call in the same test replaces the first
// table.
std::string WriteTable(const std::string& rows) {
  const std::string path = TestPath(".xml");
  WriteFileAtomically(path, StringTable(rows));
  return path;
}

std::vector<zorv::TStringRow> TableRows(const std::string& path) {
  return zorv::ReadStringRows(ReadFileBytes(path), path);
}

// ---- The PO reader and writer -------------------------------------------------------

TEST(PoFile, ReadsEntriesWithContextsEscapesContinuationsAndFlags) {
  const TPoCatalogue po = zorv::ParsePo(
      "# a translator's note\n"
      "msgid \"\"\n"
      "msgstr \"\"\n"
      "\"Language: en\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\n"
      "#. from the settings dialog\n"
      "#: somewhere.pas:12\n"
      "msgctxt \"F_ZORV_Config.Caption\"\n"
      "msgid \"Configura\xC3\xA7\xC3\xA3o\"\n"
      "msgstr \"Settings\"\n"
      "\n"
      "#, fuzzy, c-format\n"
      "msgctxt \"F.a\"\n"
      "msgid \"\"\n"
      "\"linha 1\\n\"\n"
      "\"linha \\\"2\\\"\\t\\\\\"\n"
      "msgstr \"x\\101\\x42\"\n"
      "\n"
      "#~ msgctxt \"old\"\n"
      "#~ msgid \"gone\"\n"
      "#~ msgstr \"gone\"\n"
      "msgid \"one\"\n"
      "msgid_plural \"many\"\n"
      "msgstr[0] \"um\"\n"
      "msgstr[1] \"muitos\"\n",
      "t.po");
  // The entry with the empty msgid and no context becomes Header instead of an entry. The field is
  // asked for in lower case although the file spells it "Language": names match without regard to
  // case.
  EXPECT_EQ(zorv::PoHeaderField(po.Header, "language"), "en");
  // Three remain: the header is kept apart, and the "#~" block, which marks obsolete entries, is
  // dropped.
  ASSERT_EQ(po.Entries.size(), 3u);
  EXPECT_EQ(po.Entries[0].Context, "F_ZORV_Config.Caption");
  EXPECT_EQ(po.Entries[0].Id, "Configura\xC3\xA7\xC3\xA3o");
  EXPECT_EQ(po.Entries[0].Str, "Settings");
  EXPECT_EQ(po.Entries[0].ExtractedComments, std::vector<std::string>{"from the settings dialog"});
  EXPECT_FALSE(po.Entries[0].Fuzzy);
  // An entry starts at its first comment, here the "#." line, and not at its msgctxt two lines
  // further down.
  EXPECT_EQ(po.Entries[0].Line, 7);
  EXPECT_TRUE(po.Entries[1].Fuzzy);
  // The empty first string and the two continuation lines are joined as they stand; the line break
  // in the result comes from the \n escape, not from the split.
  EXPECT_EQ(po.Entries[1].Id, "linha 1\nlinha \"2\"\t\\");
  // Octal 101 is 65, the letter A, and hex 42 is 66, the letter B. The doubled backslashes in the
  // C++ literal leave both escapes for the parser to decode.
  EXPECT_EQ(po.Entries[1].Str, "xAB");
  EXPECT_FALSE(po.Entries[2].HasContext);
  EXPECT_TRUE(po.Entries[2].Plural);
  // For a plural entry Str holds the first form, msgstr[0].
  EXPECT_EQ(po.Entries[2].Str, "um");
}

TEST(PoFile, WrittenCatalogueReadsBackTheSame) {
  TPoCatalogue po;
  po.Header = "Language: pt\nContent-Type: text/plain; charset=UTF-8\n";
  TPoEntry multi;
  multi.HasContext = true;
  multi.Context = "F_ZORV_Msg.lbl_Mensagem.Caption";
  // Mixes both kinds of line end with the characters that need escaping: quotes, a backslash and a
  // tab.
  multi.Id = "linha 1\r\nlinha 2\n\"aspas\" \\ \t fim";
  multi.Str = "line 1\r\nline 2\n";
  multi.Comments = {"note"};
  multi.Fuzzy = true;
  TPoEntry empty;
  // Its Id is empty, like that of the header entry. The context is what keeps the two apart when
  // the text is read back.
  empty.HasContext = true;
  empty.Context = ".bbtn_Ok.Caption";
  po.Entries = {multi, empty};
  const std::string text = zorv::WritePo(po);
  // The writer starts a new quoted string after each line feed, so this text becomes an empty
  // first string and three pieces.
  EXPECT_THAT(text, HasSubstr("msgid \"\"\n\"linha 1\\r\\n\"\n\"linha 2\\n\"\n\"\\\"aspas\\\" \\\\ \\t fim\"\n"));
  const TPoCatalogue back = zorv::ParsePo(text, "t.po");
  EXPECT_EQ(back.Header, po.Header);
  ASSERT_EQ(back.Entries.size(), 2u);
  EXPECT_EQ(back.Entries[0].Id, multi.Id);
  EXPECT_EQ(back.Entries[0].Str, multi.Str);
  EXPECT_EQ(back.Entries[0].Comments, multi.Comments);
  EXPECT_TRUE(back.Entries[0].Fuzzy);
  EXPECT_EQ(back.Entries[1].Context, ".bbtn_Ok.Caption");
  // Writing what was read gives the same bytes, so a catalogue does not drift when it passes
  // through the reader and writer again.
  EXPECT_EQ(zorv::WritePo(back), text);
}

TEST(PoFile, EscapesThatSpellUtf8CharactersReadAsThem) {
  // Octal 303 and 251 are the bytes C3 and A9, one UTF-8 character. The msgstr splits them over
  // two strings, so the text can be checked for UTF-8 only after the pieces are joined.
  const TPoCatalogue po = zorv::ParsePo("msgid \"caf\\303\\251\"\nmsgstr \"\"\n\"\\xc3\"\n\"\\xa9\"\n", "t.po");
  ASSERT_EQ(po.Entries.size(), 1u);
  EXPECT_EQ(po.Entries[0].Id, "caf\xC3\xA9");
  EXPECT_EQ(po.Entries[0].Str, "\xC3\xA9");
}

struct BadPo {
  const char* Name;
  const char* Text;
  // A part of the expected message; where it begins with "bad.po:" and a number, the line is
  // tested too.
  const char* Reason;
};
void PrintTo(const BadPo& c, std::ostream* os) { *os << c.Name; }

class PoFileRefuses : public ::testing::TestWithParam<BadPo> {};

TEST_P(PoFileRefuses, TextThatIsNoCatalogueWithFileAndLine) {
  try {
    // Has to throw EConvertError: returning reaches FAIL, and an exception of another type is not
    // caught here and fails the test as well.
    zorv::ParsePo(GetParam().Text, "bad.po");
    FAIL() << "accepted";
  } catch (const EConvertError& e) {
    EXPECT_THAT(e.Message(), HasSubstr(GetParam().Reason));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PoFileRefuses,
    ::testing::Values(BadPo{"UnterminatedString", "msgid \"abc\nmsgstr \"\"\n", "bad.po:1: unterminated string"},
                      BadPo{"MsgidWithoutMsgstr", "msgctxt \"a\"\nmsgid \"x\"\n", "msgid without msgstr"},
                      BadPo{"UnknownKeyword", "msgid \"x\"\nmsgtext \"y\"\n", "bad.po:2: unknown keyword"},
                      BadPo{"TextAfterQuote", "msgid \"x\" y\nmsgstr \"\"\n", "text after the closing quote"},
                      BadPo{"DuplicateContext",
                            "msgctxt \"a\"\nmsgid \"x\"\nmsgstr \"\"\n\nmsgctxt \"a\"\nmsgid \"x\"\nmsgstr \"y\"\n",
                            "bad.po:5: duplicate entry for a"},
                      BadPo{"OtherCharset",
                            "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n",
                            "convert it with msgconv --to-code=UTF-8"},
                      BadPo{"NotUtf8", "msgid \"\xE7\"\nmsgstr \"\"\n", "not UTF-8"},
                      // Escapes that make bytes of no UTF-8 character (a UTF-16 byte order mark).
                      BadPo{"OctalEscapesNotUtf8", "msgctxt \"a\"\nmsgid \"x\"\nmsgstr \"\\377\\376\"\n",
                            "bad.po:3: the msgstr text is not UTF-8"},
                      BadPo{"HexEscapeOnAContinuationLine", "msgid \"\"\n\"ok\"\n\"\\xe9\"\nmsgstr \"\"\n",
                            "bad.po:1: the msgid text is not UTF-8"},
                      BadPo{"HalfACharacterBeforeAComment", "msgid \"x\"\nmsgstr \"\\303\"\n# note\n",
                            "bad.po:2: the msgstr text is not UTF-8"}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- Export and import --------------------------------------------------------------

TEST(StringCatalogue, ExportTakesSourceTextsFromTheShippedTableAndTranslationsFromTheTable) {
  const std::vector<zorv::TStringRow> shipped = {
      {"", "bbtn_Ok.Caption", "OK"}, {"F_ZORV_Config", "Caption", "Configura\xC3\xA7\xC3\xA3o"}};
  // Five rows that give three entries: the two spellings of F_ZORV_Config.Caption are one context,
  // and the row with an empty text is left out.
  const std::vector<zorv::TStringRow> table = {
      {"", "bbtn_Ok.Caption", "OK"},
      {"f_zorv_config", "CAPTION", "Old"},
      {"F_ZORV_Config", "Caption", "Settings"},  // the later row of a context gives its text
      {"F_ZORV_Config", "dbg_Lista.Columns.Items.0", ""},  // nothing to translate
      {"F_ZORV_Config", "lbl_new.Caption", "Novo"}};        // not shipped: its own text is the source
  // The false asks for an empty msgstr wherever the table's text equals the source, so only real
  // translations are filled in. The call with true further down writes those texts out as well.
  TPoCatalogue po = zorv::StringTableToPo(table, shipped, {"en", false});
  EXPECT_EQ(zorv::PoHeaderField(po.Header, "Language"), "en");
  ASSERT_EQ(po.Entries.size(), 3u);
  // A row without a form gives a context that starts with the dot.
  EXPECT_EQ(po.Entries[0].Context, ".bbtn_Ok.Caption");
  EXPECT_EQ(po.Entries[0].Str, "");
  // The first row gives the context its spelling, while the text two lines below comes from the
  // later one.
  EXPECT_EQ(po.Entries[1].Context, "f_zorv_config.CAPTION");
  EXPECT_EQ(po.Entries[1].Id, "Configura\xC3\xA7\xC3\xA3o");
  EXPECT_EQ(po.Entries[1].Str, "Settings");
  EXPECT_EQ(po.Entries[2].Id, "Novo");
  EXPECT_EQ(po.Entries[2].Str, "");
  po = zorv::StringTableToPo(table, shipped, {"en", true});
  EXPECT_EQ(po.Entries[0].Str, "OK");
  EXPECT_EQ(po.Entries[2].Str, "Novo");
}

TEST(StringCatalogue, RoundTripWithNothingTranslatedLeavesTheTableUntouched) {
  // The accents are written as character references on purpose: a table read and saved again might
  // spell them another way, and the comparison of bytes below would show it.
  const std::string table = WriteTable(Row("", "FMenuZORVConfig.Caption", "Configura&#231;&#245;es") +
                                       Row("F_ZORV_Config", "Caption", "Configura&#231;&#227;o"));
  const std::string before = ReadFileBytes(table);
  const std::string po = TestPath(".po");
  CommandRun exported = Zorv({"strings", "export", "--table", table, po});
  ASSERT_EQ(exported.Code, 0) << exported.Err;
  EXPECT_EQ(exported.Out, "Exported 2 texts of " + table + " to " + po + " (0 translated)\n");
  CommandRun imported = Zorv({"strings", "import", "--table", table, po});
  ASSERT_EQ(imported.Code, 0) << imported.Err;
  EXPECT_EQ(imported.Err, "");
  // An empty msgstr stands for the source text, which both rows already hold, so there is nothing
  // to change.
  EXPECT_THAT(imported.Out, HasSubstr("0 texts changed, 2 already so"));
  EXPECT_EQ(ReadFileBytes(table), before);
  // And exported again, the catalogue is the same.
  const std::string first = ReadFileBytes(po);
  // The second export must match to the byte, so the catalogue can carry nothing that differs
  // between runs, such as the time of export.
  ASSERT_EQ(Zorv({"strings", "export", "--table", table, po}).Code, 0);
  EXPECT_EQ(ReadFileBytes(po), first);
}

TEST(StringCatalogue, ImportWritesTranslationsReportsUnknownContextsAndTouchesNothingElse) {
  // The second and third rows are one context in different case and with different texts; a single
  // catalogue entry has to reach both.
  const std::string table = WriteTable(Row("", "bbtn_Cancel.Caption", "Cancela") +
                                       Row("f_zorv_config", "gb_fundo.caption", " Op&#231;&#245;es ") +
                                       Row("F_ZORV_Config", "gb_fundo.Caption", "dup") +
                                       Row("F_ZORV_Config", "lbl_x.Caption", "fica") +
                                       Row("F_ZORV_Config", "lbl_y.Caption", "volta"));
  const std::string po = TestPath(".po");
  WriteFileAtomically(po,
                      "msgid \"\"\nmsgstr \"Language: en\\n\"\n\n"
                      "msgctxt \".bbtn_Cancel.Caption\"\nmsgid \"Cancela\"\nmsgstr \"Cancel\"\n\n"
                      "msgctxt \"F_ZORV_CONFIG.GB_FUNDO.CAPTION\"\nmsgid \" Op\xC3\xA7\xC3\xB5"
                      "es \"\nmsgstr \" Options \"\n\n"
                      "#, fuzzy\nmsgctxt \"F_ZORV_Config.lbl_x.Caption\"\nmsgid \"fica\"\nmsgstr \"stays\"\n\n"
                      "msgctxt \"F_ZORV_Config.lbl_y.Caption\"\nmsgid \"Volta\"\nmsgstr \"\"\n\n"
                      "msgctxt \"F_ZORV_Gone.Caption\"\nmsgid \"x\"\nmsgstr \"y\"\n");
  CommandRun run = Zorv({"strings", "import", "--table", table, po});
  ASSERT_EQ(run.Code, 0) << run.Err;
  // The 4 are rows, not entries: one for bbtn_Cancel, two for gb_fundo and one for lbl_y, whose
  // "volta" becomes "Volta". The fuzzy entry and the unknown context are counted apart.
  EXPECT_THAT(run.Out, HasSubstr("4 texts changed, 0 already so, 1 unknown contexts, 1 fuzzy entries left out"));
  // A context with no row is reported with its place in the catalogue but does not fail the
  // import: the exit code is still 0.
  EXPECT_THAT(run.Err, HasSubstr(po + ":21: no row of " + table + " has the context F_ZORV_Gone.Caption"));
  // The package ships "Cancelar": the translation was made from another source text.
  EXPECT_THAT(run.Err, HasSubstr(po + ":4: the source text of .bbtn_Cancel.Caption has changed"));
  const auto rows = TableRows(table);
  ASSERT_EQ(rows.size(), 5u);
  // The changed source text brings only a warning; the translation is written all the same.
  EXPECT_EQ(rows[0].Text, "Cancel");
  EXPECT_EQ(rows[1].Text, " Options ");  // both rows of the context, blanks kept
  // The row keeps its own spelling of the form, although the catalogue has the context in
  // capitals.
  EXPECT_EQ(rows[1].Form, "f_zorv_config");
  EXPECT_EQ(rows[2].Text, " Options ");
  EXPECT_EQ(rows[3].Text, "fica");   // fuzzy: left out
  EXPECT_EQ(rows[4].Text, "Volta");  // no translation: the source text
}

TEST(StringCatalogue, ABadCatalogueOrTableExitsNonZeroAndWritesNothing) {
  const std::string table = WriteTable(Row("", "bbtn_Ok.Caption", "OK"));
  const std::string before = ReadFileBytes(table);
  const std::string po = TestPath(".po");
  // Ends after the msgid, so the parser refuses the whole catalogue before any row could be
  // changed.
  WriteFileAtomically(po, "msgctxt \".bbtn_Ok.Caption\"\nmsgid \"OK\"\n");
  CommandRun bad = Zorv({"strings", "import", "--table", table, po});
  EXPECT_EQ(bad.Code, 2);  // a file that cannot be read
  EXPECT_THAT(bad.Err, HasSubstr("msgid without msgstr"));
  EXPECT_EQ(ReadFileBytes(table), before);
  // No test writes a file with this suffix, so the table is missing.
  CommandRun missing = Zorv({"strings", "export", "--table", TestPath("_none.xml"), po});
  EXPECT_EQ(missing.Code, 2);
  EXPECT_THAT(missing.Err, HasSubstr("zorv: "));
}

TEST(StringCatalogue, TheShippedTableReadsAndExportsEveryTextAsItsOwnSource) {
  const auto shipped = zorv::ShippedStringRows();
  ASSERT_FALSE(shipped.empty());
  // The same rows serve as table and as source, so no text can differ from its source, and with
  // the default options each msgstr must come out empty.
  const TPoCatalogue po = zorv::StringTableToPo(shipped, shipped, {});
  for (const TPoEntry& entry : po.Entries) EXPECT_EQ(entry.Str, "") << entry.Context;
}

// The shipped English catalogue translates every text of the shipped table, from the
// texts the table ships now: a text added or changed without its translation shows
// here, with the entry to write.
TEST(StringCatalogue, TheShippedEnglishCatalogueTranslatesEveryShippedText) {
  // ZORV_SOURCE_DIR is set by the build; the test reads the catalogue in the source tree, so an
  // edit to en.po counts at once.
  const std::string path = std::string(ZORV_SOURCE_DIR) + "/package/data/translations/en.po";
  const TPoCatalogue english = zorv::ParsePo(ReadFileBytes(path), path);
  EXPECT_EQ(zorv::PoHeaderField(english.Header, "Language"), "en");
  // Keyed by the context exactly as spelled. The pointers lead into english.Entries, which must
  // not be changed while the map is in use.
  std::map<std::string, const TPoEntry*> entries;
  for (const TPoEntry& entry : english.Entries) entries[entry.Context] = &entry;
  const TPoCatalogue shipped = zorv::StringTableToPo(zorv::ShippedStringRows(), zorv::ShippedStringRows(), {});
  for (const TPoEntry& source : shipped.Entries) {
    auto found = entries.find(source.Context);
    if (found == entries.end()) {
      // Does not stop the test, so one run lists all the missing texts. The continue is needed
      // because found points at no entry here.
      ADD_FAILURE() << "en.po has no entry for this text:\nmsgctxt \"" << source.Context << "\"\nmsgid \"" << source.Id
                    << "\"\nmsgstr \"...\"";
      continue;
    }
    // A msgid that differs from the table's present text means the translation was made from an
    // older one.
    EXPECT_EQ(found->second->Id, source.Id) << "the source text of " << source.Context << " has changed";
    EXPECT_FALSE(found->second->Str.empty()) << source.Context << " is not translated";
    EXPECT_FALSE(found->second->Fuzzy) << source.Context;
    // Matched entries leave the map, so what remains after the loop is exactly what en.po has and
    // the shipped table does not.
    entries.erase(found);
  }
  for (const auto& [context, entry] : entries) ADD_FAILURE() << "en.po translates a text the table does not ship: " << context;
}

}  // namespace

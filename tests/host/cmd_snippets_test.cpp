// zorv snippets: the snippet library from the command line, and the search filters it
// shares with the snippet search dialog.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/client_dataset.h"
#include "host/commands/cli.h"
#include "package/snippets/U_ZORV_Filtro_CS.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zorv_command.h"
#include "tests/support/packet_text.h"

namespace {

namespace fs = std::filesystem;

using zorv_test::CommandRun;
using zorv_test::Zorv;

// Opens the file in binary mode so that CR LF pairs and 8-bit bytes come back exactly as stored;
// the comparisons with kSnippets and with exported files depend on that. A file that cannot be
// opened gives an empty string, not an error.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole file if it exists. The temporary stream closes at the end of the statement,
// so the bytes are on disk before a following command reads them. The parent folder must exist
// already, as an ofstream creates none.
void Spit(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// Rows are handed on as they are, so the caller supplies complete ROW elements with special
// characters already escaped.
std::string GroupsPacket(const std::string& rows) {
  return zdb_test::MakePacket(
      "<FIELD attrname=\"id_tipo_cs\" fieldtype=\"i4\"/><FIELD attrname=\"ds_tipo_cs\" fieldtype=\"string\" WIDTH=\"40\"/>",
      rows);
}

// The widths declared here, 200 and 5000, are the limits the add and import tests step over by
// one, with 201 and 5001 characters. Change them together.
std::string SnippetsPacket(const std::string& rows) {
  return zdb_test::MakePacket("<FIELD attrname=\"id_tipo_cs\" fieldtype=\"i4\"/><FIELD attrname=\"ds_code_Snipplet\" "
                              "fieldtype=\"string\" WIDTH=\"200\"/><FIELD attrname=\"tx_code_snipplet\" "
                              "fieldtype=\"string\" WIDTH=\"5000\"/>",
                              rows);
}

// Joins the attributes without escaping anything, so line breaks and accented letters are passed
// in as numeric character references. They need the same three-digit spelling the store saves,
// since several tests compare the saved file byte for byte.
std::string Row(int group, const std::string& description, const std::string& text) {
  return "<ROW id_tipo_cs=\"" + std::to_string(group) + "\" ds_code_Snipplet=\"" + description +
         "\" tx_code_snipplet=\"" + text + "\"/>";
}

// Ids 7, 8 and 9 must stay absent: show and add use 7 and 8 as unknown groups, and one row of
// kSnippets belongs to 9.
const std::string kGroups = GroupsPacket(
    "<ROW id_tipo_cs=\"1\" ds_tipo_cs=\"Strings\"/><ROW id_tipo_cs=\"2\" ds_tipo_cs=\"DataSets\"/>"
    "<ROW id_tipo_cs=\"3\" ds_tipo_cs=\"Formul&#225;rios\"/>");

// Groups 1 and 2 interleaved, a description twice, quotes, wildcards and characters a
// file name cannot hold, a snippet of a group the groups table lacks, an empty text.
const std::string kSnippets = SnippetsPacket(
    Row(2, "Percorrer um DataSet", "cds.First;&#013;&#010;while not cds.Eof do&#013;&#010;  cds.Next;") +
    Row(1, "It's a Form", "ShowMessage('It''s');") +
    Row(2, "Form create", "Application.CreateForm(TF_X, F_X);") +
    Row(1, "50% a/b \\ c:d", "Result := 'a' + 'b';") +
    Row(2, "Form create", "segundo") +
    Row(9, "Sem grupo", "") +
    Row(3, "Cursor de espera", "Screen.Cursor := crHourGlass; // formul&#225;rio"));

// Gives each test its own temporary folder with both table files in it, so a test may overwrite,
// delete or import tables without affecting another.
class CmdSnippets : public ::testing::Test {
protected:
  // The tables get a subfolder of their own, which keeps the source files and export trees that
  // tests write beside it out of the table folder. It has to be created before the first Spit.
  void SetUp() override {
    fTables = (fDir / "tables").string();
    fs::create_directories(fTables);
    Spit(fDir / "tables" / "ZORVIDEx_TCs.xml", kGroups);
    Spit(fDir / "tables" / "ZORVIDEx_CodeSnippets.xml", kSnippets);
  }
  // Puts the command and the table folder before the caller's words, so {"list"} runs as snippets
  // --tables, the folder, then list. The vector is taken by value, so the insertion changes only
  // this copy.
  CommandRun Snippets(std::vector<std::string> args) {
    args.insert(args.begin(), {"snippets", "--tables", fTables});
    return Zorv(args);
  }
  // Returns the raw bytes, so a comparison also notices a change of layout, row order or escaping
  // that reading the values would hide.
  std::string SnippetsFile() const { return Slurp(fs::path(fTables) / "ZORVIDEx_CodeSnippets.xml"); }
  zorv_test::TempFolder fFolder{"zorv-snippets"};
  // Must stay declared after fFolder: members are initialised in declaration order, and this one
  // calls fFolder.Path().
  fs::path fDir = fFolder.Path();
  std::string fTables;
};

// The rows come in group order 2, 1, 2, 1, 2, 9, 3, yet the listing gathers them under 1, 2, 3 and
// 9 and keeps the table's order inside each group. The repeated description appears twice, and the
// snippet of the unknown group is listed under its bare id instead of being dropped.
TEST_F(CmdSnippets, ListShowsEachGroupWithItsDescriptionsInTableOrder) {
  CommandRun run = Snippets({"list"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "1 Strings\n  It's a Form\n  50% a/b \\ c:d\n"
            "2 DataSets\n  Percorrer um DataSet\n  Form create\n  Form create\n"
            "3 Formulários\n  Cursor de espera\n"
            "9 (no such group in ZORVIDEx_TCs.xml)\n  Sem grupo\n");
  // With no snippets the group headings are still printed, and exit code 1 is what tells a script
  // that nothing was found.
  Spit(fs::path(fTables) / "ZORVIDEx_CodeSnippets.xml", SnippetsPacket(""));
  CommandRun empty = Snippets({"list"});
  EXPECT_EQ(empty.Code, 1);
  EXPECT_EQ(empty.Out, "1 Strings\n2 DataSets\n3 Formulários\n");
}

TEST_F(CmdSnippets, SearchFindsDescriptionsAndTextsTakingQuotesAsThemselves) {
  // Out is the complete standard output, so an extra hit or a different order fails the case. Code
  // 1 means no hit, and the loop then checks the message as well.
  struct Case {
    std::vector<std::string> Args;
    int Code;
    std::string Out;
  };
  // A row is printed once even if both its fields match: the first Form create holds Form in its
  // description and in its text, and the second line comes from the other row of that name. Group
  // names are not searched, or Form would also bring up the snippet in Formulários.
  const std::vector<Case> cases = {
      {{"search", "Form"}, 0, "1 Strings\tIt's a Form\n2 DataSets\tForm create\n2 DataSets\tForm create\n"},
      {{"search", "CreateForm"}, 0, "2 DataSets\tForm create\n"},              // the text only
      {{"search", "formulário"}, 0, "3 Formulários\tCursor de espera\n"},      // UTF-8 text
      {{"search", "form create"}, 1, ""},                                      // letter case counts
      {{"search", "-i", "form create"}, 0, "2 DataSets\tForm create\n2 DataSets\tForm create\n"},
      {{"search", "It's"}, 0, "1 Strings\tIt's a Form\n"},
      {{"search", "x' OR 'a' = 'a"}, 1, ""},  // no way to change what the filter means
      {{"search", "Cursor_de"}, 0, "3 Formulários\tCursor de espera\n"},       // _ stays a wildcard
  };
  // Each case keeps the searched text as its last argument, after options such as -i, because the
  // messages below are built from Args.back().
  for (const Case& c : cases) {
    CommandRun run = Snippets(c.Args);
    EXPECT_EQ(run.Code, c.Code) << c.Args.back() << ": " << run.Err;
    EXPECT_EQ(run.Out, c.Out) << c.Args.back();
    // No hit says so on stderr, naming the text looked for.
    if (c.Code == 1) {
      EXPECT_EQ(run.Err, "zorv: no snippet holds " + c.Args.back() + "\n");
    }
  }
}

// The description is matched whatever its letter case. Two rows are called Form create; the
// earlier one's text is printed, not segundo, which belongs to the later one.
TEST_F(CmdSnippets, ShowPrintsTheFirstSnippetOfThatDescription) {
  CommandRun first = Snippets({"show", "FORM CREATE"});
  EXPECT_EQ(first.Code, 0);
  EXPECT_EQ(first.Out, "Application.CreateForm(TF_X, F_X);\n");
  CommandRun lines = Snippets({"show", "Percorrer um DataSet"});
  // The CR LF pairs inside the text stay as stored, while the end gets a single LF that show adds
  // itself; the stored text ends at the semicolon.
  EXPECT_EQ(lines.Out, "cds.First;\r\nwhile not cds.Eof do\r\n  cds.Next;\n");
  // Two outcomes are kept apart: a known group without such a snippet is a search that found
  // nothing, exit code 1, while a group id the table lacks is bad input, exit code 2.
  CommandRun inGroup = Snippets({"show", "Form create", "--group", "Strings"});
  EXPECT_EQ(inGroup.Code, 1);
  EXPECT_NE(inGroup.Err.find("no snippet described \"Form create\""), std::string::npos);
  CommandRun noGroup = Snippets({"show", "Form create", "--group", "7"});
  EXPECT_EQ(noGroup.Code, 2);
  EXPECT_NE(noGroup.Err.find("ZORVIDEx_TCs.xml: no group 7"), std::string::npos);
}

TEST_F(CmdSnippets, AddAppendsTheFilesTextToTheGroupGivenByIdOrDescription) {
  const fs::path file = fDir / "novo.pas";
  // The single byte E1 is the letter á in Windows-1252 but is not valid UTF-8 before a quote. The
  // add has to recode it, after which show prints UTF-8 and a UTF-8 search finds it.
  Spit(file, "begin\r\n  Caption := 'Ol\xE1';\r\nend;");  // Windows-1252, as Delphi 6 writes it
  // The group is typed in lower case while the table has Formulários, so this also needs a
  // comparison that ignores case, and the new row must land in group 3.
  CommandRun run = Snippets({"add", "--group", "formulários", "--description", "Novo", file.string()});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(Snippets({"show", "Novo"}).Out, "begin\r\n  Caption := 'Olá';\r\nend;\n");
  EXPECT_EQ(Snippets({"search", "Olá"}).Out, "3 Formulários\tNovo\n");
  // Looking for the old last row and the new one as a single string proves that the new row
  // follows directly, that its neighbour is unchanged, and that CR, LF and á are saved as the
  // references 013, 010 and 225.
  EXPECT_NE(SnippetsFile().find(Row(3, "Cursor de espera", "Screen.Cursor := crHourGlass; // formul&#225;rio") +
                                Row(3, "Novo", "begin&#013;&#010;  Caption := 'Ol&#225;';&#013;&#010;end;")),
            std::string::npos);
  // Added by id and then shown by description, so both ways of naming a group must lead to the
  // same one.
  EXPECT_EQ(Snippets({"add", "--group", "2", "--description", "Outro", file.string()}).Code, 0);
  EXPECT_EQ(Snippets({"show", "Outro", "--group", "DataSets"}).Code, 0);
}

TEST_F(CmdSnippets, AddRefusesBadInputNamingItAndLeavesTheTableAlone) {
  const fs::path file = fDir / "texto.pas";
  Spit(file, "x");
  const fs::path tooLong = fDir / "longo.pas";
  // One character more than the text field's width of 5000.
  Spit(tooLong, std::string(5001, 'x'));
  struct Case {
    std::vector<std::string> Args;
    std::string Error;
  };
  // Each case has one thing wrong and is otherwise valid, so the expected message can only come
  // from that. The description of blanks counts as empty, and the byte E9 at the end of the last
  // one starts a UTF-8 sequence that is never completed.
  const std::vector<Case> cases = {
      {{"add", "--group", "8", "--description", "D", file.string()}, "ZORVIDEx_TCs.xml: no group 8"},
      {{"add", "--group", "1", "--description", "D", (fDir / "none.pas").string()}, "none.pas: "},
      {{"add", "--group", "1", "--description", "D", tooLong.string()}, "longo.pas: the text is longer than 5000"},
      {{"add", "--group", "1", "--description", std::string(201, 'd'), file.string()},
       "the description is longer than 200"},
      {{"add", "--group", "1", "--description", "  ", file.string()}, "the description is empty"},
      {{"add", "--group", "1", "--description", "two\nlines", file.string()},
       "--description: the description holds a line break"},
      {{"add", "--group", "1", "--description", "caf\xE9", file.string()}, "the description is not UTF-8 text"},
  };
  for (const Case& c : cases) {
    CommandRun run = Snippets(c.Args);
    EXPECT_EQ(run.Code, 2) << c.Error;
    EXPECT_NE(run.Err.find(c.Error), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
  // Compared after the whole loop, so a write by one of the refused adds would show up here.
  EXPECT_EQ(SnippetsFile(), kSnippets);
}

// The widths are the table file's own: a table of narrower fields refuses what it could
// not hold, where it would otherwise keep a cut text.
TEST_F(CmdSnippets, AddAndImportTakeTheWidthsOfTheTableFile) {
  // Widths 10 and 20 in place of 200 and 5000, so a limit fixed in the command instead of read
  // from the file would let the inputs below through.
  const std::string narrow = zdb_test::MakePacket(
      "<FIELD attrname=\"id_tipo_cs\" fieldtype=\"i4\"/><FIELD attrname=\"ds_code_Snipplet\" fieldtype=\"string\" "
      "WIDTH=\"10\"/><FIELD attrname=\"tx_code_snipplet\" fieldtype=\"string\" WIDTH=\"20\"/>",
      Row(1, "a", "b"));
  Spit(fs::path(fTables) / "ZORVIDEx_CodeSnippets.xml", narrow);
  const fs::path text = fDir / "texto.pas";
  // First 21 characters, one too many for the text field; later the file is rewritten with exactly
  // 20, which fits, leaving the description as the only fault in the next add.
  Spit(text, std::string(21, 't'));
  CommandRun longText = Snippets({"add", "--group", "1", "--description", "D", text.string()});
  EXPECT_EQ(longText.Code, 2);
  EXPECT_NE(longText.Err.find("texto.pas: the text is longer than 20 characters"), std::string::npos) << longText.Err;
  Spit(text, std::string(20, 't'));
  // Descrição X is 11 characters, one over the width of 10.
  CommandRun longDescription =
      Snippets({"add", "--group", "1", "--description", "Descri\xC3\xA7\xC3\xA3o X", text.string()});
  EXPECT_EQ(longDescription.Code, 2);
  EXPECT_NE(longDescription.Err.find("the description is longer than 10"), std::string::npos) << longDescription.Err;

  const fs::path tree = fDir / "tree";
  fs::create_directories(tree / "1 Strings");
  // The description is what remains of the name without the number and the extension: onze letras,
  // 11 characters against a width of 10.
  Spit(tree / "1 Strings" / "001 onze letras.pas", "x");
  CommandRun imported = Snippets({"import", tree.string()});
  EXPECT_EQ(imported.Code, 2);
  EXPECT_NE(imported.Err.find("001 onze letras.pas: the description is longer than 10"), std::string::npos)
      << imported.Err;
  // Has to stand before the last add, which succeeds and changes the file.
  EXPECT_EQ(SnippetsFile(), narrow);
  // Ten characters of two bytes each fit.
  EXPECT_EQ(
      Snippets({"add", "--group", "1", "--description",
                "\xC3\xA7\xC3\xA3\xC3\xA7\xC3\xA3\xC3\xA7\xC3\xA3\xC3\xA7\xC3\xA3\xC3\xA7\xC3\xA3", text.string()})
          .Code,
      0);
}

// Covers three kinds of unusable input: no snippets file, a snippets file with other fields, and
// no table folder. All give exit code 2.
TEST_F(CmdSnippets, MissingOrBrokenTablesExitWithTwoNamingTheFile) {
  fs::remove(fs::path(fTables) / "ZORVIDEx_CodeSnippets.xml");
  CommandRun missing = Snippets({"list"});
  EXPECT_EQ(missing.Code, 2);
  EXPECT_NE(missing.Err.find("ZORVIDEx_CodeSnippets.xml: no such file"), std::string::npos) << missing.Err;
  // A table without the snippets' fields is refused, not read as something else.
  Spit(fs::path(fTables) / "ZORVIDEx_CodeSnippets.xml", kGroups);
  // The groups packet put in place is well formed and even shares id_tipo_cs, but has neither the
  // description nor the text field.
  CommandRun wrong = Snippets({"search", "x"});
  EXPECT_EQ(wrong.Code, 2);
  EXPECT_NE(wrong.Err.find("ZORVIDEx_CodeSnippets.xml: "), std::string::npos) << wrong.Err;
  // Calls Zorv directly because Snippets would insert the fixture's own table folder.
  CommandRun noFolder = Zorv({"snippets", "--tables", (fDir / "nowhere").string(), "list"});
  EXPECT_EQ(noFolder.Code, 2);
  EXPECT_NE(noFolder.Err.find("nowhere: no such folder"), std::string::npos);
}

// The tree has to carry everything the table file needs: the folder gives the group, the file name
// gives position and description, and the content gives the text.
TEST_F(CmdSnippets, ExportThenImportGivesTheSameTableFile) {
  const fs::path tree = fDir / "tree";
  CommandRun exported = Snippets({"export", tree.string()});
  ASSERT_EQ(exported.Code, 0) << exported.Err;
  // The folder name joins group id and description. The number is the row's position in the whole
  // table, not in its group, and the text is written without the line feed that show adds.
  EXPECT_EQ(Slurp(tree / "2 DataSets" / "001 Percorrer um DataSet.pas"),
            "cds.First;\r\nwhile not cds.Eof do\r\n  cds.Next;");
  // Characters a file name cannot hold become a percent sign and two hex digits: slash 2F,
  // backslash 5C, colon 3A. The percent sign itself becomes 25, as otherwise a description
  // containing %2F could not be told from an escaped slash.
  EXPECT_EQ(Slurp(tree / "1 Strings" / "004 50%25 a%2Fb %5C c%3Ad.pas"), "Result := 'a' + 'b';");
  // The numbers keep the two snippets called Form create, rows 3 and 5, from falling on the same
  // file name.
  EXPECT_TRUE(fs::exists(tree / "2 DataSets" / "005 Form create.pas"));
  // Group 9 has no description to add, so its folder is the bare id.
  EXPECT_TRUE(fs::exists(tree / "9" / "006 Sem grupo.pas"));
  EXPECT_TRUE(fs::is_directory(tree / "3 Formulários"));

  // The table emptied, then the tree imported back: the same bytes as before.
  Spit(fs::path(fTables) / "ZORVIDEx_CodeSnippets.xml", SnippetsPacket(Row(1, "outro", "x")));
  CommandRun imported = Snippets({"import", tree.string()});
  ASSERT_EQ(imported.Code, 0) << imported.Err;
  // Equality needs two things of the import: it replaces the table, so the row outro is gone, and
  // it orders the files by number across folders, which restores the interleaved groups.
  EXPECT_EQ(SnippetsFile(), kSnippets);

  // The tree still holds the first export. Exporting into it is refused, so old and new files
  // cannot mix.
  CommandRun again = Snippets({"export", tree.string()});
  EXPECT_EQ(again.Code, 2);
  EXPECT_NE(again.Err.find("exists and is not an empty folder"), std::string::npos);
}

TEST_F(CmdSnippets, TheShippedLibraryRoundTripsExactly) {
  const fs::path data = fs::path(ZORV_SOURCE_DIR) / "package" / "data";
  // SetUp has already written files of these names, so the copy needs overwrite_existing to
  // succeed. Working on copies keeps the import from writing to the source tree.
  fs::copy_file(data / "ZORVIDEx_TCs.xml", fs::path(fTables) / "ZORVIDEx_TCs.xml", fs::copy_options::overwrite_existing);
  fs::copy_file(data / "ZORVIDEx_CodeSnippets.xml", fs::path(fTables) / "ZORVIDEx_CodeSnippets.xml",
                fs::copy_options::overwrite_existing);
  CommandRun list = Snippets({"list"});
  ASSERT_EQ(list.Code, 0) << list.Err;
  EXPECT_EQ(list.Out.find("no such group"), std::string::npos) << "every shipped snippet has its group";
  ASSERT_EQ(Snippets({"export", (fDir / "tree").string()}).Code, 0);
  // This exit code has to be asserted: if the import failed, the table would still hold the copied
  // bytes and the comparison below would pass.
  ASSERT_EQ(Snippets({"import", (fDir / "tree").string()}).Code, 0);
  EXPECT_EQ(SnippetsFile(), Slurp(data / "ZORVIDEx_CodeSnippets.xml"));
}

TEST_F(CmdSnippets, ImportTakesFilesAddedByHandAfterTheNumberedOnes) {
  const fs::path tree = fDir / "tree";
  fs::create_directories(tree / "DataSets");  // a folder may name its group by description
  fs::create_directories(tree / "1 Strings");
  // Number 002 is written before 001, so the expected order has to come from the names and not
  // from the order of creation.
  Spit(tree / "1 Strings" / "002 Segundo.pas", "b");
  Spit(tree / "1 Strings" / "001 Primeiro.pas", "a");
  // Without a number the whole name before the extension is the description, and the row goes
  // after the numbered ones. The upper-case extension is accepted, the .txt file beside it is
  // skipped, and the final CR LF is kept as part of the text.
  Spit(tree / "DataSets" / "Feito a m\xC3\xA3o.PAS", "c\r\n");
  Spit(tree / "DataSets" / "notas.txt", "not a snippet");
  CommandRun run = Snippets({"import", tree.string()});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(SnippetsFile(),
            SnippetsPacket(Row(1, "Primeiro", "a") + Row(1, "Segundo", "b") + Row(2, "Feito a m&#227;o", "c&#013;&#010;")));
}

// Each step removes the previous bad entry before adding the next, so every message has a single
// cause. From the second import on the tree also holds the valid 001 a.pas, which must not be
// written while anything else is refused.
TEST_F(CmdSnippets, ImportRefusesATreeItCannotReadWithoutTouchingTheTable) {
  const fs::path tree = fDir / "tree";
  fs::create_directories(tree);
  // A tree with no snippet files gives exit code 1; a tree with something wrong in it gives 2.
  CommandRun empty = Snippets({"import", tree.string()});
  EXPECT_EQ(empty.Code, 1);
  EXPECT_NE(empty.Err.find("no snippet files"), std::string::npos);

  fs::create_directories(tree / "1 Strings");
  Spit(tree / "1 Strings" / "001 a.pas", "a");
  fs::create_directories(tree / "Nenhum");
  Spit(tree / "Nenhum" / "002 b.pas", "b");
  CommandRun badFolder = Snippets({"import", tree.string()});
  EXPECT_EQ(badFolder.Code, 2);
  EXPECT_NE(badFolder.Err.find("Nenhum: names no group"), std::string::npos) << badFolder.Err;

  fs::remove_all(tree / "Nenhum");
  Spit(tree / "1 Strings" / "003 longo.pas", std::string(5001, 'x'));
  CommandRun tooLong = Snippets({"import", tree.string()});
  EXPECT_EQ(tooLong.Code, 2);
  EXPECT_NE(tooLong.Err.find("003 longo.pas: the text is longer than 5000"), std::string::npos) << tooLong.Err;

  fs::remove(tree / "1 Strings" / "003 longo.pas");
  // The name has no real line break; it appears only when %0A is decoded. The check therefore has
  // to look at the decoded description, while the message quotes the name as it is on disk.
  Spit(tree / "1 Strings" / "004 duas%0Alinhas.pas", "x");  // a line break written as the export escapes it
  CommandRun twoLines = Snippets({"import", tree.string()});
  EXPECT_EQ(twoLines.Code, 2);
  EXPECT_NE(twoLines.Err.find("004 duas%0Alinhas.pas: the description holds a line break"), std::string::npos)
      << twoLines.Err;

  fs::remove(tree / "1 Strings" / "004 duas%0Alinhas.pas");
  // A file at the top of the tree has no folder from which to take its group.
  Spit(tree / "solto.pas", "x");
  CommandRun loose = Snippets({"import", tree.string()});
  EXPECT_EQ(loose.Code, 2);
  EXPECT_NE(loose.Err.find("solto.pas: a snippet's file must lie in its group's folder"), std::string::npos);
  EXPECT_EQ(SnippetsFile(), kSnippets);
}

// ---- The search filters ----------------------------------------------------------------

struct FilterCase {
  std::string Name;
  TCriterios_CS Criteria;
  std::string Filter;
  std::vector<std::string> Found;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it, it would print the raw bytes of the struct.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.Name; }

class SnippetFilter : public ::testing::TestWithParam<FilterCase> {};

// Flags and texts are passed separately so that a case can fill in a text and leave its box
// unticked, as the first case does with Form and group 2; such a text must not reach the filter.
TCriterios_CS Criteria(bool description, const std::string& descriptionText, bool group, int32_t groupId,
                       bool text = false, const std::string& codeText = "") {
  TCriterios_CS c;
  c.Descricao = description;
  c.TextoDescricao = descriptionText;
  c.Grupo = group;
  c.IdGrupo = groupId;
  c.Texto = text;
  c.TextoCodigo = codeText;
  return c;
}

// Checks the filter twice: its exact wording first, then its effect, by running it over the
// snippets table in a real dataset.
TEST_P(SnippetFilter, BuildsTheFilterAndTheStoreShowsTheMatches) {
  const FilterCase& c = GetParam();
  EXPECT_EQ(FN_Filtro_Find_CS(c.Criteria), c.Filter);
  const zorv_test::TempFolder folder("zorv-snippet-filter");
  const fs::path& dir = folder.Path();
  Spit(dir / "s.xml", kSnippets);
  {
    TComponent owner(nullptr);
    // There is no delete because, as in the VCL, the owner given to the constructor frees the
    // component. That happens at the end of the block, before the temporary folder goes out of
    // scope.
    auto* table = new TClientDataSet(&owner);
    table->SetFileName((dir / "s.xml").string());
    table->SetReadOnly(true);
    table->Open();
    // Setting the expression does not apply it; SetFiltered(true) does. With an empty expression
    // and filtering on, all the rows pass, as the first case expects.
    table->SetFilter(c.Filter);
    table->SetFiltered(true);
    std::vector<std::string> found;
    // First, Next and Eof step over rows the filter rejects, so the loop collects only matches.
    for (table->First(); !table->Eof(); table->Next()) found.push_back(table->FieldByName("ds_code_Snipplet")->AsString());
    EXPECT_EQ(found, c.Found);
  }
}

// Each piece starts with a blank and is joined by AND and a blank, hence the two blanks after AND.
// Quotes typed by the user are doubled: It's becomes It''s, and the already doubled It''s becomes
// four quotes, which finds the text with two. The column is spelled in lower case although the
// field has a capital S, so field names must match whatever their case.
INSTANTIATE_TEST_SUITE_P(
    Criteria, SnippetFilter,
    ::testing::Values(
        FilterCase{"NoBoxTickedLetsEverySnippetThrough", Criteria(false, "Form", false, 2), "",
                   {"Percorrer um DataSet", "It's a Form", "Form create", "50% a/b \\ c:d", "Form create", "Sem grupo",
                    "Cursor de espera"}},
        FilterCase{"DescriptionRespectsLetterCase", Criteria(true, "Form", false, 0),
                   " ds_code_snipplet LIKE '%Form%'", {"It's a Form", "Form create", "Form create"}},
        FilterCase{"LowerCaseFindsNoCapital", Criteria(true, "form", false, 0), " ds_code_snipplet LIKE '%form%'", {}},
        FilterCase{"BothPiecesJoinedWithAnd", Criteria(true, "Form", true, 2),
                   " ds_code_snipplet LIKE '%Form%' AND  id_tipo_cs = 2", {"Form create", "Form create"}},
        FilterCase{"GroupAlone", Criteria(false, "", true, 1), " id_tipo_cs = 1", {"It's a Form", "50% a/b \\ c:d"}},
        FilterCase{"AQuoteIsFoundLiterally", Criteria(true, "It's", false, 0), " ds_code_snipplet LIKE '%It''s%'",
                   {"It's a Form"}},
        FilterCase{"TypedQuotesCannotWidenTheFilter", Criteria(true, "x' OR 'a' = 'a", false, 0),
                   " ds_code_snipplet LIKE '%x'' OR ''a'' = ''a%'", {}},
        FilterCase{"PercentStaysAWildcard", Criteria(true, "50%b", false, 0), " ds_code_snipplet LIKE '%50%b%'",
                   {"50% a/b \\ c:d"}},
        FilterCase{"BlanksAreSearchedAsTyped", Criteria(true, "  ", false, 0), " ds_code_snipplet LIKE '%  %'", {}},
        FilterCase{"TextCriterionSearchesTheSnippetsText", Criteria(false, "", false, 0, true, "It''s"),
                   " tx_code_snipplet LIKE '%It''''s%'", {"It's a Form"}},
        FilterCase{"AllThreeJoinedInOrder", Criteria(true, "Form", true, 2, true, "segundo"),
                   " ds_code_snipplet LIKE '%Form%' AND  id_tipo_cs = 2 AND  tx_code_snipplet LIKE '%segundo%'",
                   {"Form create"}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.Name; });

// Here the same text goes into both conditions and they are joined with OR, so a hit in either
// field is enough. The quote has to be doubled in both places.
TEST(SnippetFilterText, DescriptionOrTextForTheCommandLine) {
  EXPECT_EQ(FN_Filtro_Descricao_Ou_Texto("a'b"),
            " ds_code_snipplet LIKE '%a''b%' OR  tx_code_snipplet LIKE '%a''b%'");
}

}  // namespace

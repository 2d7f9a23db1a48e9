// Finding a project's files whatever the letter case, with each folder's listing kept
// between lookups: what changes in the folder since must still be found, or no longer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/ide/project_files.h"
#include "rtl/exceptions.h"
#include "tests/support/temp_folder.h"

using namespace zorv;
namespace fs = std::filesystem;

namespace {

void Touch(const fs::path& path) { std::ofstream(path) << "unit"; }

// The folder's time of change an hour back: its listing is kept from then on.
void Age(const fs::path& folder) {
  fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

}  // namespace

TEST(ProjectFiles, ASiblingIsFoundWhateverItsCaseAndChangesToTheFolderAreSeen) {
  zorv_test::TempFolder folder("project_files");
  const fs::path dir = folder.Path();
  Touch(dir / "Unit1.DFM");
  Age(dir);
  EXPECT_EQ(Sibling((dir / "Unit1.pas").string(), ".dfm"), (dir / "Unit1.DFM").string());
  EXPECT_EQ(Sibling((dir / "Unit2.pas").string(), ".dfm"), "");
  // Added, removed and renamed since the listing was kept.
  Touch(dir / "UNIT2.Dfm");
  EXPECT_EQ(Sibling((dir / "Unit2.pas").string(), ".dfm"), (dir / "UNIT2.Dfm").string());
  Age(dir);
  EXPECT_EQ(Sibling((dir / "Unit2.pas").string(), ".dfm"), (dir / "UNIT2.Dfm").string());
  fs::remove(dir / "UNIT2.Dfm");
  EXPECT_EQ(Sibling((dir / "Unit2.pas").string(), ".dfm"), "");
  Age(dir);
  fs::rename(dir / "Unit1.DFM", dir / "uNIT1.dfm");
  EXPECT_EQ(Sibling((dir / "Unit1.pas").string(), ".dfm"), (dir / "uNIT1.dfm").string());
  // A folder of that name is no file.
  fs::create_directory(dir / "UNIT3.DFM");
  EXPECT_EQ(Sibling((dir / "Unit3.pas").string(), ".dfm"), "");
  EXPECT_EQ(FindPath(dir / "unit3.dfm" / ".." / "UNIT1.DFM"), (dir / "UNIT3.DFM" / ".." / "uNIT1.dfm").string());
  // Beside a folder of the same name but for its case, the file is found.
  Touch(dir / "unit3.Dfm");
  Age(dir);
  EXPECT_EQ(Sibling((dir / "Unit3.pas").string(), ".dfm"), (dir / "unit3.Dfm").string());
}

// A change within one tick of the file system's clock leaves the folder's time as it was
// (as on a file system that keeps whole seconds): a listing read so soon after a change
// is not kept, so what is made next in the same tick is found.
TEST(ProjectFiles, AListingReadSoonAfterTheFolderChangedIsNotTrusted) {
  zorv_test::TempFolder folder("project_files");
  const fs::path dir = folder.Path();
  const auto tick = fs::file_time_type::clock::now() - std::chrono::milliseconds(500);
  for (int i = 0; i < 5; ++i) {
    fs::last_write_time(dir, tick);
    const std::string name = "FORM" + std::to_string(i) + ".DFM";
    ASSERT_EQ(FindInDir(dir, "form" + std::to_string(i) + ".dfm"), "") << i;
    Touch(dir / name);
    fs::last_write_time(dir, tick);
    ASSERT_EQ(FindInDir(dir, "form" + std::to_string(i) + ".dfm"), (dir / name).string()) << i;
  }
}

namespace {

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

// A unit's form is the .dfm or the .lfm beside it; with both (a unit shared by the two
// compilers) the one its resource directive names, the .dfm when that says nothing.
TEST(ProjectFiles, TheFormOfAUnitIsTheOneBesideItOrTheOneItsResourceDirectiveNames) {
  struct TCase {
    const char* Forms;   // the forms beside the unit, ' '-separated
    const char* Source;  // the unit's text
    const char* Form;    // the form found, "" for none
  };
  const TCase cases[] = {
      {"U.dfm", "{$R *.dfm}", "U.dfm"},
      {"u.LFM", "{$R *.lfm}", "u.LFM"},
      {"U.lfm", "{$R *.dfm}", "U.lfm"},  // the only form there is
      {"U.dfm U.lfm", "{$R *.LFM}", "U.lfm"},
      {"U.dfm U.lfm", "{$r   *.lfm}", "U.lfm"},
      {"U.dfm U.lfm", "{$IFDEF FPC}{$R *.lfm}{$ELSE}{$R *.dfm}{$ENDIF}", "U.dfm"},
      {"U.dfm U.lfm", "{$R *.res}", "U.dfm"},
      {"", "{$R *.lfm}", ""},
  };
  for (const TCase& c : cases) {
    zorv_test::TempFolder folder("project_files");
    const fs::path dir = folder.Path();
    Write(dir / "U.pas", std::string("unit U;\ninterface\nimplementation\n") + c.Source + "\nend.\n");
    std::string forms = c.Forms;
    for (size_t at = 0; at < forms.size();) {
      size_t end = forms.find(' ', at);
      if (end == std::string::npos) end = forms.size();
      Touch(dir / forms.substr(at, end - at));
      at = end + 1;
    }
    const std::string expected = *c.Form ? (dir / c.Form).string() : "";
    EXPECT_EQ(FormOfUnit((dir / "U.pas").string()), expected) << c.Forms << " / " << c.Source;
  }
}

TEST(ProjectFiles, TheUnitOfAFormIsThePasElseThePpBesideIt) {
  zorv_test::TempFolder folder("project_files");
  const fs::path dir = folder.Path();
  Touch(dir / "main.pp");
  Touch(dir / "Other.PAS");
  Touch(dir / "other.pp");
  EXPECT_EQ(UnitOfForm((dir / "main.lfm").string()), (dir / "main.pp").string());
  EXPECT_EQ(UnitOfForm((dir / "other.lfm").string()), (dir / "Other.PAS").string());
  EXPECT_EQ(UnitOfForm((dir / "none.lfm").string()), "");
}

// A Lazarus project file lists its units in the project's order, as paths from its own
// folder; the files its session had open are not the project's.
TEST(ProjectFiles, ALazarusProjectFileListsItsProgramAndUnitsInOrder) {
  zorv_test::TempFolder folder("project_files");
  const fs::path dir = folder.Path();
  fs::create_directories(dir / "Forms");
  for (const char* f : {"demo.lpr", "Forms/Main.pas", "b.pp", "a.pas", "notes.pas", "README.txt", "version.inc"})
    Touch(dir / f);
  // Files of the project that are no units (a README, an include file) open as no module.
  const char* newer =
      "<?xml version=\"1.0\"?><CONFIG><ProjectOptions><Units>"
      "<Unit><Filename Value=\"demo.lpr\"/><IsPartOfProject Value=\"True\"/></Unit>"
      "<Unit><Filename Value=\"forms/main.pas\"/><IsPartOfProject Value=\"True\"/></Unit>"
      "<Unit><Filename Value=\"README.txt\"/><IsPartOfProject Value=\"True\"/></Unit>"
      "<Unit><Filename Value=\"notes.pas\"/></Unit>"
      "<Unit><Filename Value=\"version.inc\"/><IsPartOfProject Value=\"True\"/></Unit>"
      "<Unit><Filename Value=\"b.pp\"/><IsPartOfProject Value=\"True\"/></Unit>"
      "<Unit><Filename Value=\"a.pas\"/><IsPartOfProject Value=\"True\"/></Unit>"
      "</Units></ProjectOptions></CONFIG>";
  // The older form numbers its units and may put the program elsewhere.
  const char* older =
      "<?xml version=\"1.0\"?><CONFIG><ProjectOptions><General><MainUnit Value=\"1\"/></General>"
      "<Units Count=\"4\">"
      "<Unit0><Filename Value=\"forms\\Main.pas\"/><IsPartOfProject Value=\"True\"/></Unit0>"
      "<Unit1><Filename Value=\"demo.lpr\"/><IsPartOfProject Value=\"True\"/></Unit1>"
      "<Unit2><Filename Value=\"b.pp\"/><IsPartOfProject Value=\"True\"/></Unit2>"
      "<Unit3><Filename Value=\"a.pas\"/><IsPartOfProject Value=\"True\"/></Unit3>"
      "</Units></ProjectOptions></CONFIG>";
  for (const char* text : {newer, older}) {
    Write(dir / "demo.lpi", text);
    TLazarusProject project = ReadLazarusProject((dir / "demo.lpi").string());
    EXPECT_EQ(project.MainFile, (dir / "demo.lpr").string());
    const std::vector<std::string> units = {(dir / "Forms/Main.pas").string(), (dir / "b.pp").string(),
                                            (dir / "a.pas").string()};
    EXPECT_EQ(project.Units, units);
  }
}

// Older projects keep their program in a .pp (Debian's Lazarus examples do): the main
// unit is the program whatever its extension, a unit in a .pas is not one.
TEST(ProjectFiles, ALazarusProjectsProgramMayBeAPpThatStartsAsOne) {
  zorv_test::TempFolder folder("project_files");
  const fs::path dir = folder.Path();
  Write(dir / "hello.pp", "{ a comment }\nprogram Hello;\nuses Interfaces, Forms, HelloForm;\nbegin\nend.\n");
  Write(dir / "helloform.pp", "unit HelloForm;\ninterface\nimplementation\nend.\n");
  auto lpi = [](const char* mainUnit) {
    return std::string("<CONFIG><ProjectOptions><General><MainUnit Value=\"") + mainUnit +
           "\"/></General><Units Count=\"2\">"
           "<Unit0><Filename Value=\"hello.pp\"/><IsPartOfProject Value=\"True\"/></Unit0>"
           "<Unit1><Filename Value=\"helloform.pp\"/><IsPartOfProject Value=\"True\"/></Unit1>"
           "</Units></ProjectOptions></CONFIG>";
  };
  Write(dir / "hello.lpi", lpi("0"));
  TLazarusProject project = ReadLazarusProject((dir / "hello.lpi").string());
  EXPECT_EQ(project.MainFile, (dir / "hello.pp").string());
  EXPECT_EQ(project.Units, std::vector<std::string>{(dir / "helloform.pp").string()});
  Write(dir / "hello.lpi", lpi("1"));
  EXPECT_THROW(ReadLazarusProject((dir / "hello.lpi").string()), EReadError);  // a unit is no program
}

TEST(ProjectFiles, ABrokenLazarusProjectFileIsAReadErrorNamingIt) {
  zorv_test::TempFolder folder("project_files");
  const fs::path dir = folder.Path();
  const char* texts[] = {
      "<CONFIG><ProjectOptions><Units>",                                        // cut short
      "<CONFIG><ProjectOptions/></CONFIG>",                                     // no units
      ("<CONFIG><ProjectOptions><Units><Unit><Filename Value=\"a.pas\"/>"
       "<IsPartOfProject Value=\"True\"/></Unit></Units></ProjectOptions></CONFIG>"),  // no program
  };
  for (const char* text : texts) {
    Write(dir / "bad.lpi", text);
    try {
      ReadLazarusProject((dir / "bad.lpi").string());
      ADD_FAILURE() << text;
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find((dir / "bad.lpi").string()), std::string::npos) << e.Message();
    }
  }
}

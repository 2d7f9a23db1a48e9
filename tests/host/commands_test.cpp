// The batch commands over the example project: what inspect prints and what compile
// fires and saves.
#include "host_fixture.h"

#include "host/commands/commands.h"
#include "rtl/text.h"

using namespace zorv;
using namespace zorv_test;

namespace {

// Cuts one component's lines out of the listing, from its heading up to the next line indented by
// exactly four blanks. A line with six or more, such as a property or a component inside a frame,
// is recognised by the two extra blanks at end + 5 and skipped. The result lacks the final line
// break, runs to the end of the text for the last component, and is empty if the heading is not
// found.
std::string Block(const std::string& text, const std::string& start) {
  size_t at = text.find(start);
  if (at == std::string::npos) return {};
  size_t end = text.find("\n    ", at + start.size());
  while (end != std::string::npos && text.compare(end + 5, 2, "  ") == 0) end = text.find("\n    ", end + 1);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

// Runs inspect over a copy of the example project and looks for whole lines, so indentation and
// line ends count as well as the words.
TEST(InspectCommand, PrintsModulesEditorsAndComponentsWithClassesAndParents) {
  ProjectCopy project;
  std::ostringstream out, err;
  EXPECT_EQ(Inspect({project.File("Project1.dpr").string()}, {}, out, err), 0);
  std::string text = out.str();
  EXPECT_NE(text.find("Project1.dpr (project) current\n  file 0: "), std::string::npos) << text;
  EXPECT_NE(text.find("UMain.pas (unit)\n  file 0: "), std::string::npos);
  // A form with 8-bit text says which code page it is read in, and why.
  EXPECT_NE(text.find("UMain.dfm (form)\n    code page: 1252, guessed from its 8-bit text; no font names one and none "
                      "is set\n  FrmMain: TFrmMain\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("UUtils.pas (source)\n"), std::string::npos);
  // Searching only this component's block keeps a parent or event line of another component from
  // satisfying the checks below.
  std::string btnSair = Block(text, "    btnSair: TBitBtn\n");
  EXPECT_NE(btnSair.find("class chain: TBitBtn < TButton < TButtonControl < TWinControl < TControl < TComponent"),
            std::string::npos)
      << btnSair;
  EXPECT_NE(btnSair.find("parent: pnlTopo"), std::string::npos);
  EXPECT_NE(btnSair.find("OnClick = btnSairClick"), std::string::npos);
  EXPECT_NE(text.find("      FocusControl = Edit1\n"), std::string::npos);
  EXPECT_NE(text.find("    FDQuery1: TFDQuery\n      class chain: TFDQuery < TFDCustomQuery < TFDRdbmsDataSet"),
            std::string::npos);
  EXPECT_NE(text.find("      lblBusca: TLabel\n"), std::string::npos);  // inside the frame
  EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST(InspectCommand, AClassInNoCatalogueIsShownAsGuessed) {
  ProjectCopy project;
  // A known class stands beside the unknown one, so the test can show that the remark about
  // guessing belongs to Thing1 alone and does not spill over to Button1.
  Spit(project.File("Mystery.dfm"), "object FrmMystery: TForm\r\n  object Thing1: TZorvMysteryThing\r\n"
                                    "    Caption = 'x'\r\n  end\r\n  object Button1: TButton\r\n  end\r\nend\r\n");
  std::ostringstream out, err;
  EXPECT_EQ(Inspect({project.File("Mystery.dfm").string()}, {}, out, err), 0);
  const std::string text = out.str();
  const std::string thing = Block(text, "    Thing1: TZorvMysteryThing\n");
  EXPECT_NE(thing.find("guessed: TZorvMysteryThing is in no class catalogue"), std::string::npos) << text;
  EXPECT_EQ(Block(text, "    Button1: TButton\n").find("guessed"), std::string::npos) << text;
}

TEST(InspectCommand, AnUndeclaredValueShowsTheSameFromATextFormAndFromItsBinary) {
  // Kept as the file writes it: a text form's own layout and line breaks are no part of it.
  ProjectCopy project;
  // The list is spread over several lines and the note is built from two pieces and a character
  // code, 'x' + 'y'#233. The listing has to join them into one value, xyé, as the binary form
  // holds it.
  Spit(project.File("Mystery.dfm"),
       "object FrmMystery: TForm\r\n  object Thing1: TZorvMysteryThing\r\n"
       "    ZorvLines.Strings = (\r\n      'a'\r\n      'b')\r\n"
       "    ZorvNote = 'x' +\r\n      'y'#233\r\n  end\r\nend\r\n");
  // A length byte followed by the characters, the way binary forms store names and short strings.
  // One byte limits it to 255 characters.
  auto shortString = [](const std::string& s) { return static_cast<char>(s.size()) + s; };
  // The same form in Delphi's binary layout: the signature, then class and name of each component,
  // then its properties up to a zero byte. In the values, 01 opens a list that a zero closes, and
  // 06 marks a short string. The last three zeros end Thing1's properties, Thing1's children and
  // the form's children.
  Spit(project.File("Mystery2.dfm"), "TPF0" + shortString("TForm") + shortString("FrmMystery") + std::string(1, '\0') +
                                         shortString("TZorvMysteryThing") + shortString("Thing1") +
                                         shortString("ZorvLines.Strings") + "\x01\x06" + shortString("a") + "\x06" +
                                         shortString("b") + std::string(1, '\0') + shortString("ZorvNote") + "\x06" +
                                         shortString("xy\xE9") + std::string(3, '\0'));
  std::string blocks[2];
  for (int i = 0; i < 2; ++i) {
    std::ostringstream out, err;
    EXPECT_EQ(Inspect({project.File(i == 0 ? "Mystery.dfm" : "Mystery2.dfm").string()}, {}, out, err), 0) << err.str();
    blocks[i] = Block(out.str(), "    Thing1: TZorvMysteryThing\n");
  }
  // These two checks come before the comparison because Block returns an empty string if the
  // heading is missing, and two empty blocks would be equal.
  EXPECT_NE(blocks[0].find("ZorvLines.Strings = (\n"), std::string::npos) << blocks[0];
  EXPECT_NE(blocks[0].find("ZorvNote = 'xy\u00E9'"), std::string::npos) << blocks[0];
  EXPECT_EQ(blocks[0], blocks[1]);
}

TEST(InspectCommand, BinaryDataIsShownOnceAsTheFormFileWritesIt) {
  // Not a second time as the quoted string of its bytes, which are no text: the listing
  // stays UTF-8.
  ProjectCopy project;
  // Both values contain bytes such as FF that cannot occur in UTF-8, so writing them out as a
  // quoted string would fail the check on the whole listing.
  Spit(project.File("Glyphs.dfm"),
       "object FrmGlyphs: TForm\r\n  object Button1: TBitBtn\r\n    Glyph.Data = {\r\n      0A00FF80E9C3}\r\n"
       "  end\r\n  object Image1: TImage\r\n    Picture.Data = {\r\n      07544269746D6170FFFE}\r\n  end\r\nend\r\n");
  std::ostringstream out, err;
  EXPECT_EQ(Inspect({project.File("Glyphs.dfm").string()}, {}, out, err), 0) << err.str();
  const std::string text = out.str();
  EXPECT_TRUE(IsValidUtf8(text)) << text;
  for (const std::string line : {"      Glyph.Data = {\n  0A00FF80E9C3}\n", "      Picture.Data = {\n"}) {
    // Searches again from just after the first hit, using only the part before the equals sign, so
    // a second listing of the property is found whatever form its value takes.
    size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(line.substr(0, line.find('=')), at + 1), std::string::npos) << text;
  }
}

TEST(InspectCommand, AFileThatCannotBeOpenedIsReported) {
  ProjectCopy project;
  std::ostringstream out, err;
  // The missing file comes first and the good one second: the failure decides the exit code, but
  // the remaining file is still listed.
  EXPECT_EQ(Inspect({project.File("Missing.pas").string(), project.File("UUtils.pas").string()}, {}, out, err), 2);
  EXPECT_NE(err.str().find("Missing.pas"), std::string::npos);
  EXPECT_NE(out.str().find("UUtils.pas (unit)"), std::string::npos);
  // A unit that opens without its form (the form file is damaged) is a failure too.
  Spit(project.File("UMain.dfm"), "object FrmMain: TFrmMain\r\n  Left = \r\n");
  std::ostringstream out2, err2;
  EXPECT_EQ(Inspect({project.File("UMain.pas").string()}, {}, out2, err2), 2);
  EXPECT_NE(err2.str().find("UMain.dfm"), std::string::npos) << err2.str();
  EXPECT_NE(out2.str().find("UMain.pas (unit)"), std::string::npos);
}

TEST(CompileCommand, CompilesAndLeavesUnchangedFilesAlone) {
  ProjectCopy project;
  std::ostringstream out, err;
  // Nothing in the project needs changing, so a successful compile reports no saved modules, and
  // the files compared below must still equal their originals byte for byte.
  EXPECT_EQ(CompileProject(project.File("Project1.dpr").string(), false, {}, out, err), 0);
  EXPECT_NE(out.str().find("Compiled "), std::string::npos);
  EXPECT_NE(out.str().find("0 module(s) saved"), std::string::npos);
  for (const char* f : {"UMain.dfm", "UDM.dfm", "UCadastro.dfm", "UMain.pas"}) EXPECT_EQ(project.Read(f), project.Original(f));
  std::ostringstream out2, err2;
  // A unit exists and can be opened but is not a project, so it is refused with the same exit code
  // as a file error.
  EXPECT_EQ(CompileProject(project.File("UMain.pas").string(), false, {}, out2, err2), 2);
  EXPECT_NE(err2.str().find("not a project"), std::string::npos);
  // A form of the project that cannot be read fails the command, as a file error (2).
  Spit(project.File("UMain.dfm"), "object FrmMain: TFrmMain\r\n  Left = \r\n");
  // Fresh streams for each run keep earlier output from meeting, or spoiling, the checks that
  // follow; the first run did print Compiled.
  std::ostringstream out3, err3;
  EXPECT_EQ(CompileProject(project.File("Project1.dpr").string(), false, {}, out3, err3), 2);
  EXPECT_NE(err3.str().find("UMain.dfm"), std::string::npos) << err3.str();
  // What it prints agrees with its exit code.
  EXPECT_EQ(out3.str().find("Compiled "), std::string::npos) << out3.str();
  // The failure line takes the place of the Compiled line and gives the project, the reason and
  // the number of saved modules, which is still stated when it is zero.
  EXPECT_NE(out3.str().find("Compile failed: " + project.File("Project1.dpr").string() +
                            " (a unit or form of the project could not be opened); 0 module(s) saved\n"),
            std::string::npos)
      << out3.str();
}

// Object Pascal source: the project's uses clause and the designer's edits of a unit.
#include <gtest/gtest.h>

#include "host/ide/pascal_source.h"

#include <algorithm>
#include <string>

#include "host/ide/class_scan.h"
#include "host/ide/form_qualifiers.h"

using namespace zorv;

TEST(ProjectSource, UsesClauseGivesUnitsFilesAndForms) {
  TProjectSource p = ParseProjectSource(
      "program Project1;\r\n\r\nuses\r\n  Forms,\r\n  UMain in 'UMain.pas' {FrmMain},\r\n"
      "  UDM in 'sub\\UDM.pas' {DM: TDataModule},\r\n  { a comment } UUtils in 'UUtils.pas';\r\n"
      "{$R *.res}\r\nbegin\r\nend.\r\n");
  EXPECT_EQ(p.ProgramName, "Project1");
  // Forms, UMain, UDM and UUtils. The resource directive comes after the closing semicolon and
  // adds nothing.
  ASSERT_EQ(p.Units.size(), 4u);
  EXPECT_EQ(p.Units[0].UnitName, "Forms");
  // A unit listed without "in" has no file, and its FileName is empty.
  EXPECT_EQ(p.Units[0].FileName, "");
  EXPECT_EQ(p.Units[1].FormName, "FrmMain");
  // The path is kept as written, backslash included.
  EXPECT_EQ(p.Units[2].FileName, "sub\\UDM.pas");
  // Of "DM: TDataModule" only the part before the colon is the form's name.
  EXPECT_EQ(p.Units[2].FormName, "DM");
  EXPECT_EQ(p.Units[3].UnitName, "UUtils");
  // The comment in front of UUtils is not taken for a form name; that place is after the file
  // name.
  EXPECT_EQ(p.Units[3].FormName, "");
}

namespace {
// Button1 also appears inside longer names (Button10, FButton1, Button1Click), in a comment, in a
// string and in code. A rename by plain text search would hit all of these.
const char* kUnit =
    "unit Unit1;\r\n\r\ninterface\r\n\r\ntype\r\n  TForm1 = class(TForm)\r\n    Button1: TButton;\r\n"
    "    Edit1, Button10: TEdit;\r\n    procedure Button1Click(Sender: TObject);\r\n"
    "  private\r\n    { Button1 in a comment }\r\n    FButton1: Integer;\r\n  end;\r\n\r\n"
    "implementation\r\n\r\nprocedure TForm1.Button1Click(Sender: TObject);\r\nbegin\r\n"
    "  Button1.Caption := 'Button1';\r\n  Button1Click(nil);\r\nend;\r\n\r\nend.\r\n";
}

TEST(UnitSource, FindsClassFieldsAndMethods) {
  TUnitSource u(kUnit);
  EXPECT_EQ(u.UnitName(), "Unit1");
  EXPECT_EQ(u.ClassParent("TForm1"), "TForm");
  // Pascal identifiers ignore letter case, so button10 finds Button10, the second name of a shared
  // declaration.
  EXPECT_TRUE(u.HasField("TForm1", "button10"));
  EXPECT_TRUE(u.HasField("TForm1", "Edit1"));
  EXPECT_FALSE(u.HasField("TForm1", "Button1Click"));
  EXPECT_TRUE(u.HasMethod("TForm1", "Button1Click"));
  EXPECT_FALSE(u.HasClass("TForm2"));
}

TEST(UnitSource, RenamesChangeOnlyDeclarationsAndHeaders) {
  TUnitSource u(kUnit);
  ASSERT_TRUE(u.RenameField("TForm1", "Button10", "btnOutro"));
  ASSERT_TRUE(u.RenameField("TForm1", "Button1", "btnOk"));
  ASSERT_TRUE(u.RenameMethod("TForm1", "Button1Click", "btnOkClick"));
  // An unknown field makes the rename return false, and the comparison at the end shows that the
  // text was not touched by it.
  EXPECT_FALSE(u.RenameField("TForm1", "Nothing", "X"));
  std::string expected = kUnit;
  // Makes the expected text by replacing the first match only, so each pattern carries enough
  // context to hit the right place. "procedure Button1Click" finds the declaration and not the
  // header, where "TForm1." comes in between.
  auto replace = [&](const std::string& from, const std::string& to) {
    size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  replace("    Button1: TButton;", "    btnOk: TButton;");
  replace("Edit1, Button10", "Edit1, btnOutro");
  replace("procedure Button1Click", "procedure btnOkClick");
  replace("procedure TForm1.Button1Click", "procedure TForm1.btnOkClick");
  EXPECT_EQ(u.Text(), expected);  // hand-written code, strings and comments untouched
}

TEST(UnitSource, AnEscapedIdentifierKeepsItsEscape) {
  TUnitSource u("unit U;\ninterface\ntype\n  TF = class(TForm)\n    &Label: TLabel;\n  end;\nimplementation\nend.\n");
  // The field is looked up without its "&", which is not part of the name. Only the name behind it
  // is replaced.
  ASSERT_TRUE(u.RenameField("TF", "Label", "lblX"));
  EXPECT_NE(u.Text().find("    &lblX: TLabel;"), std::string::npos) << u.Text();
}

// Another unit reaches the form's Edit1 through whatever stands for the form: its variable,
// names declared of its class or of a class inheriting it, a frame's instances, casts.
// Each row: a statement as written and as the rename leaves it.
TEST(UnitSource, ReferencesFollowWhatStandsForTheForm) {
  struct Row {
    const char* Before;
    const char* After;
  };
  const Row rows[] = {
      {"Form1.Edit1.Clear;", "Form1.edtNome.Clear;"},                // the form's variable
      {"F.Edit1.Clear;", "F.edtNome.Clear;"},                        // a const parameter
      {"B.Edit1.Clear;", "B.edtNome.Clear;"},                        // the second of a list
      {"Tela.Edit1.Clear;", "Tela.edtNome.Clear;"},                  // a unit-qualified type
      {"X.Campo.Edit1.Clear;", "X.Campo.edtNome.Clear;"},            // a field of an inheriting class
      {"X.Principal.Edit1.Clear;", "X.Principal.edtNome.Clear;"},    // a property
      {"Atual.Edit1.Clear;", "Atual.edtNome.Clear;"},                // a function's result
      {"FrameBusca1.Edit1.Clear;", "FrameBusca1.edtNome.Clear;"},    // a holder the caller knows
      {"TForm1(Sender).Edit1.Clear;", "TForm1(Sender).edtNome.Clear;"},
      {"TForm1(Lista[I]).Edit1.Clear;", "TForm1(Lista[I]).edtNome.Clear;"},
      {"(Sender as TForm2).Edit1.Clear;", "(Sender as TForm2).edtNome.Clear;"},
      {"Outro.Edit1.Clear;", "Outro.Edit1.Clear;"},                  // another class's object
      {"TForm3(Sender).Edit1.Clear;", "TForm3(Sender).Edit1.Clear;"},
      {"Edit1.Clear;", "Edit1.Clear;"},                              // unqualified, in another unit
      {"Self.Edit1.Clear;", "Self.Edit1.Clear;"},
      {"Rotulo(F).Edit1.Clear;", "Rotulo(F).Edit1.Clear;"},          // a call's result, not a cast
  };
  auto unit = [&](bool after) {
    std::string text =
        "unit U2;\ninterface\nuses UMain;\ntype\n  TOutro = class\n    Campo: TForm2;\n"
        "    property Principal: TForm1 read FP;\n  end;\nfunction Atual(N: Integer): TForm1;\n"
        "implementation\nprocedure P(const F: TForm1; A, B: TForm1; Outro: TForm3; Tela: UMain.TForm1);\nbegin\n";
    for (const Row& row : rows) text += std::string("  ") + (after ? row.After : row.Before) + "\n";
    return text + "end;\nend.\n";
  };
  TUnitSource u(unit(false));
  const TFormQualifiers form{"Form1", {"TForm1", "TForm2"}, {"FrameBusca1"}};
  u.RenameReferences("", form, {{"Edit1", "edtNome"}}, true, true);
  EXPECT_EQ(u.Text(), unit(true));
}

// Renames are written into the text when it is read: a run of them, names renamed again,
// lookups between them and a rename of references after them read as one at a time.
TEST(UnitSource, ARunOfRenamesReadsAsOneAtATime) {
  TUnitSource u(kUnit);
  ASSERT_TRUE(u.RenameField("TForm1", "Button1", "btnA"));
  ASSERT_TRUE(u.RenameMethod("TForm1", "Button1Click", "btnAClick"));
  EXPECT_FALSE(u.HasField("TForm1", "Button1"));
  EXPECT_TRUE(u.HasField("TForm1", "BTNA"));
  ASSERT_TRUE(u.RenameField("TForm1", "btnA", "btnOk"));  // renamed again before the text is read
  ASSERT_TRUE(u.RenameMethod("TForm1", "btnAClick", "btnOkClick"));
  EXPECT_TRUE(u.HasMethod("TForm1", "btnOkClick"));
  EXPECT_FALSE(u.HasMethod("TForm1", "btnAClick"));
  EXPECT_TRUE(u.MentionsAny({"BTNOK"}));
  EXPECT_FALSE(u.MentionsAny({"Form2", "Nada"}));
  const TFormQualifiers form{"Form1", {"TForm1"}, {}};
  const auto lines = u.RenameReferences("TForm1", form, {{"Button1", "btnOk"}}, true);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].After, "  btnOk.Caption := 'Button1';");
  std::string expected = kUnit;
  for (const auto& [from, to] :
       std::vector<std::pair<std::string, std::string>>{{"    Button1: TButton;", "    btnOk: TButton;"},
                                                        {"procedure Button1Click", "procedure btnOkClick"},
                                                        {"procedure TForm1.Button1Click", "procedure TForm1.btnOkClick"},
                                                        {"  Button1.Caption", "  btnOk.Caption"}})
    expected.replace(expected.find(from), from.size(), to);
  EXPECT_EQ(u.Text(), expected);
  // Moved, the source keeps its edits and its tokens.
  TUnitSource moved = std::move(u);
  ASSERT_TRUE(moved.RenameField("TForm1", "Edit1", "edtNome"));
  EXPECT_NE(moved.Text().find("    edtNome, Button10: TEdit;"), std::string::npos);
}

// The classes a unit declares answer as the unit source does.
TEST(DeclaredClasses, AnswerAsTheUnitSource) {
  const char* units[] = {
      "unit A;\ninterface\ntype\n  TF = class(TForm)\n    B: TButton;\n  end;\nimplementation\nend.\n",
      "unit A;\ninterface\ntype\n  TF = class;\n  TG = class of TF;\n  TF = class(TBase)\n  end;\nend.\n",
      "unit A;\ntype\n  TF = class(TParent);\n  TH = class\n    R: record X: Integer; end;\n  end;\nend.\n",
      "unit A;\ntype\n  TF = class(TForm)\n    B: TButton;\n",  // a body that never ends
  };
  for (const char* text : units) {
    TUnitSource unit(text);
    TDeclaredClasses declared{std::string_view(text)};
    for (const char* cls : {"TF", "tf", "TG", "TH", "TNone"}) {
      EXPECT_EQ(declared.HasClass(cls), unit.HasClass(cls)) << cls << " in\n" << text;
      EXPECT_EQ(declared.ClassParent(cls), unit.ClassParent(cls)) << cls << " in\n" << text;
    }
  }
}

// The quick look a --jobs run groups units by: with the dotted names it also gives the
// types declared (`L: TDBConfigForm`) and the names before a '(' (a cast), so a unit
// reaching a form's components through a variable of its class goes with that form.
TEST(SourceClasses, CodeReferencesSeeDeclaredTypesAndCasts) {
  const char* text =
      "unit U;\ninterface\nimplementation\nprocedure P(const F: UMain.TMain);\nvar\n  L: TDBConfigForm;\n"
      "  N := 1;\nbegin\n  TOutra(Sender).Edit1.Clear; { X: TComentario }\nend;\nend.\n";
  const TSourceClasses plain = ScanSourceClasses(text);
  EXPECT_TRUE(plain.Typed.empty());
  const std::vector<std::string> typed = ScanSourceClasses(text, true).Typed;
  for (const char* name : {"tdbconfigform", "toutra", "tmain", "p"})
    EXPECT_NE(std::find(typed.begin(), typed.end(), name), typed.end()) << name;
  EXPECT_EQ(std::find(typed.begin(), typed.end(), "tcomentario"), typed.end());
}

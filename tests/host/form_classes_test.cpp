// Form classes belong to the unit that declares them: many small programs open side by
// side although each has its TForm1 (and its TDM), while two forms of one project with one
// class name are reported as the clash they are.
#include "host_fixture.h"

#include "host/ide/designed_form.h"
#include "rtl/typinfo.h"

using namespace zorv;
using namespace zorv_test;

namespace {

std::string Unit(const std::string& name, const std::string& cls, const std::string& parent, const std::string& fields,
                 const std::string& uses = "") {
  return "unit " + name + ";\n\ninterface\n\nuses Forms, Classes, StdCtrls, DB, DBCtrls" + uses + ";\n\ntype\n  " +
         cls + " = class(" + parent + ")\n" + fields + "  end;\n\nimplementation\n\n{$R *.dfm}\n\nend.\n";
}

std::string ProjectText(const std::string& name, const std::vector<std::string>& units) {
  std::string text = "program " + name + ";\n\nuses\n  Forms";
  for (const std::string& u : units) text += ",\n  " + u + " in '" + u + ".pas'";
  return text + ";\n\nbegin\nend.\n";
}

// A program of its own in each folder: a base form, a form inheriting it (both class names
// the same in every program) and a data module the form refers to.
struct SmallPrograms : IdeFixture {
  fs::path Program(const std::string& folder, const std::string& baseChild, const std::string& ownChild) {
    fs::path dir = Project.Dir / folder;
    fs::create_directories(dir);
    Spit(dir / "UBase.pas", Unit("UBase", "TBase", "TForm", "    " + baseChild + ": TLabel;\n"));
    Spit(dir / "UBase.dfm", "object Base: TBase\n  Caption = '" + folder + "'\n  object " + baseChild +
                                ": TLabel\n    Caption = '" + folder + "'\n  end\nend\n");
    Spit(dir / "Unit1.pas", Unit("Unit1", "TForm1", "TBase", "    " + ownChild + ": TDBEdit;\n", ", UBase"));
    Spit(dir / "Unit1.dfm", "inherited Form1: TForm1\n  Caption = 'Form1'\n  object " + ownChild +
                                ": TDBEdit\n    DataSource = DM.DS\n  end\nend\n");
    Spit(dir / "UDM.pas", Unit("UDM", "TDM", "TDataModule", "    DS: TDataSource;\n"));
    Spit(dir / "UDM.dfm", "object DM: TDM\n  object DS: TDataSource\n  end\nend\n");
    Spit(dir / "P.dpr", ProjectText("P", {"Unit1", "UBase", "UDM"}));
    return dir;
  }
  TDesignedForm* Form(const fs::path& file) {
    TModule* m = Ide().Find(file.string());
    return m && m->Form() ? m->Form()->Form() : nullptr;
  }
};

}  // namespace

TEST_F(SmallPrograms, EachOpensWithItsOwnUnitsClassesAsProjectsOrAsFormsGivenTogether) {
  for (bool asProjects : {true, false}) {
    SCOPED_TRACE(asProjects ? "projects" : "forms");
    Ide().CloseAll();
    Messages.clear();
    const std::string tag = asProjects ? "p" : "f";
    fs::path a = Program(tag + "a", "Label1", "DBEdit1"), b = Program(tag + "b", "Panel1", "DBEdit2");
    for (const fs::path& dir : {a, b}) {
      if (asProjects) {
        Ide().Open((dir / "P.dpr").string());
      } else {
        Ide().Open((dir / "Unit1.dfm").string());
        Ide().Open((dir / "UDM.dfm").string());
      }
    }
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    TDesignedForm* formA = Form(a / "Unit1.dfm");
    TDesignedForm* formB = Form(b / "Unit1.dfm");
    ASSERT_TRUE(formA && formB);
    // Each has its own ancestor's components, and only its own.
    EXPECT_TRUE(formA->Root()->FindComponent("Label1") && formA->Root()->FindComponent("DBEdit1"));
    EXPECT_FALSE(formA->Root()->FindComponent("Panel1") || formA->Root()->FindComponent("DBEdit2"));
    EXPECT_TRUE(formB->Root()->FindComponent("Panel1") && formB->Root()->FindComponent("DBEdit2"));
    EXPECT_NE(formA->Root()->ClassType(), formB->Root()->ClassType());
    EXPECT_EQ(formA->Root()->ClassName(), formB->Root()->ClassName());
    EXPECT_EQ(GetStrProp(formB->Root(), "Caption"), "Form1");
    if (asProjects) {
      // A reference to another module names the module of the form's own program.
      for (auto [form, edit, dm] : {std::tuple{formA, "DBEdit1", a}, std::tuple{formB, "DBEdit2", b}}) {
        auto* source = dynamic_cast<TComponent*>(GetObjectProp(form->Root()->FindComponent(edit), "DataSource"));
        ASSERT_NE(source, nullptr) << edit;
        EXPECT_EQ(source->Owner(), Form(dm / "UDM.dfm")->Root()) << edit;
      }
    }
    for (const fs::path& dir : {a, b})
      for (const char* f : {"Unit1.dfm", "UBase.dfm", "UDM.dfm"}) {
        TDesignedForm* form = Form(dir / f);
        if (!form) continue;  // given as forms: the ancestor is read, not opened
        EXPECT_FALSE(form->Changed()) << dir / f;
      }
  }
}

TEST_F(SmallPrograms, TwoFormsOfOneProjectWithOneClassNameAreReportedNamingBothFiles) {
  fs::path dir = Program("one", "Label1", "DBEdit1");
  Spit(dir / "Unit2.pas", Unit("Unit2", "TForm1", "TForm", "    Button1: TButton;\n"));
  Spit(dir / "Unit2.dfm", "object Form2: TForm1\n  object Button1: TButton\n  end\nend\n");
  Spit(dir / "P.dpr", ProjectText("P", {"Unit1", "UBase", "UDM", "Unit2"}));
  Ide().Open((dir / "P.dpr").string());
  ASSERT_NE(Form(dir / "Unit1.dfm"), nullptr);
  EXPECT_EQ(Form(dir / "Unit2.dfm"), nullptr);
  ASSERT_FALSE(Messages.empty());
  const std::string& clash = Messages.back();
  for (const char* named : {"Unit1.dfm", "Unit2.dfm", "TForm1", "P.dpr"})
    EXPECT_NE(clash.find(named), std::string::npos) << named << " in: " << clash;
  // The unit is open without its form, which is never written.
  TModule* unit2 = Ide().Find((dir / "Unit2.pas").string());
  ASSERT_NE(unit2, nullptr);
  EXPECT_EQ(unit2->Form(), nullptr);
}

TEST_F(SmallPrograms, AClassGuessedOnOneFormGivesWayToTheFrameALaterFormsUnitDeclares) {
  // A form given without its unit places a frame no unit it has declares: the class is guessed.
  fs::create_directories(Project.Dir / "loose");
  Spit(Project.Dir / "loose" / "Lost.dfm", "object Lost: TLost\n  inline Search1: TSearchFrame\n  end\nend\n");
  fs::path dir = Project.Dir / "program";
  fs::create_directories(dir);
  Spit(dir / "USearch.pas", Unit("USearch", "TSearchFrame", "TFrame", "    Edit1: TEdit;\n"));
  Spit(dir / "USearch.dfm",
       "object SearchFrame: TSearchFrame\n  object Edit1: TEdit\n    Text = 'frame'\n  end\nend\n");
  Spit(dir / "UMain.pas", Unit("UMain", "TMain", "TForm", "    Search1: TSearchFrame;\n", ", USearch"));
  Spit(dir / "UMain.dfm", "object Main: TMain\n  inline Search1: TSearchFrame\n  end\nend\n");
  for (const char* file : {"loose/Lost.dfm", "program/UMain.dfm"}) Ide().Open((Project.Dir / file).string());
  ASSERT_NE(Form(dir / "UMain.dfm"), nullptr) << (Messages.empty() ? "" : Messages.back());
  TComponent* frame = Form(dir / "UMain.dfm")->Root()->FindComponent("Search1");
  ASSERT_NE(frame, nullptr);
  TComponent* edit = frame->FindComponent("Edit1");
  ASSERT_NE(edit, nullptr) << "the frame's own form file was not read";
  EXPECT_EQ(GetStrProp(edit, "Text"), "frame");
}

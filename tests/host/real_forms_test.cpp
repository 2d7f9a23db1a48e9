// Forms as real projects have them: each small form under tests/fixtures/dfm/real shows
// one thing real form files carry (image lists, components of classes no catalogue
// knows, ...). Every one opens in the designer on its own, with no catalogue of its own,
// and comes back byte-identical from a save without edits.
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "host_fixture.h"
#include "host/ide/class_catalogue.h"
#include "host/ide/designed_form.h"
#include "rtl/typinfo.h"
#include "vcl/controls.h"
#include "vcl/dfm_encoding.h"
#include "vcl/imglist.h"
#include "vcl/stdctrls.h"

using namespace zorv;
using namespace zorv_test;

namespace {

// Opens fixture forms in an IDE session, inspects the component tree built from them, and compares
// what a save writes with the original bytes. Tests copy a fixture into a scratch project and work
// on the copy, so the files under this folder stay the reference to compare with. OpenForm hands
// back the designed form, and tests that edit or save look up its module again by the full path.
// Catalogue files and the default code page are set through calls tied to no session, so they have
// to come before the form is opened.
const fs::path kReal = fs::path(ZORV_FIXTURES) / "dfm" / "real";

// A folder holding copies of the named fixture files, and an IDE session over it.
struct RealForms : IdeFixture {
  RealForms() : IdeFixture() {}
  // Without an overwrite option copy_file throws when the target exists, so one test can copy a
  // given name only once.
  void Copy(const std::string& name) { fs::copy_file(kReal / name, Project.File(name)); }
  // Opens a copy of the fixture form; null (the test fails) when it does not open.
  TDesignedForm* OpenForm(const std::string& name) {
    Copy(name);
    // Drops what an earlier open reported, so the checks below concern this form alone even when a
    // test opens several.
    Messages.clear();
    TModule& m = Open(name);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to return
    // a pointer. Callers therefore check for null themselves before going on.
    EXPECT_NE(m.Form(), nullptr) << (Messages.empty() ? "" : Messages.back());
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    return m.Form() ? m.Form()->Form() : nullptr;
  }
};

// The fixture base already comes from RealForms, so only gtest's parameter interface is added;
// TestWithParam would bring in a second Test base.
class EveryRealForm : public RealForms, public ::testing::WithParamInterface<const char*> {};

}  // namespace

TEST_P(EveryRealForm, OpensAndComesBackByteIdenticalFromASaveWithoutEdits) {
  std::string name = GetParam();
  TDesignedForm* form = OpenForm(name);
  ASSERT_NE(form, nullptr);
  std::string original = Slurp(kReal / name);
  EXPECT_FALSE(form->Changed());
  // Compared in memory before anything is saved, so a failure here points at how the form is
  // written out and one at the end points at the save.
  EXPECT_EQ(form->Bytes(), original);
  TModule* m = Ide().Find(Project.File(name).string());
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->Save(false, true));
  EXPECT_EQ(Project.Read(name), original);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EveryRealForm, ::testing::Values("image_list.dfm", "unknown_references.dfm", "children_owned.dfm",
                                                           "unknown_containers.dfm", "vendor_plain.dfm",
                                                           "vendor_container.dfm", "name_property.dfm", "cp1251_charset.dfm",
                                                           "cp936_charset.dfm", "cp1251_default.dfm"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // The file name becomes part of the test's name, where gtest takes no
                           // dot: "image_list.dfm" gives "imagelist". Two fixtures that differ
                           // only in punctuation would give the same name, which gtest refuses.
                           std::string n = fs::path(info.param).stem().string();
                           // isalnum is undefined for a negative char, hence the cast.
                           std::erase_if(n, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                           return n;
                         });

TEST_F(RealForms, AnImageListStreamIsReadAsBinaryAndItsImagesDecoded) {
  TDesignedForm* form = OpenForm("image_list.dfm");
  ASSERT_NE(form, nullptr);
  // The cast gives null both when the component is missing and when it was made as another class,
  // so the one check below covers both.
  auto* list = dynamic_cast<TCustomImageList*>(form->Root()->FindComponent("ImageList1"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 2);
  TBitmap image;
  ASSERT_TRUE(list->GetBitmap(0, &image));
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(image.Pixel(1, 1), 0xFF0000u);
  // The same bitmap is filled again, so the second image has to replace the first.
  ASSERT_TRUE(list->GetBitmap(1, &image));
  EXPECT_EQ(image.Pixel(0, 0), 0x0000FFu);
}

TEST_F(RealForms, AReferenceToAComponentOfAnUnknownClassIsAcceptedAndKept) {
  TDesignedForm* form = OpenForm("unknown_references.dfm");
  ASSERT_NE(form, nullptr);
  TComponent* root = form->Root();
  TComponent* edit = root->FindComponent("JvEdit1");
  ASSERT_NE(edit, nullptr);
  // The component answers with the class name written in the file, though a guessed class stands
  // behind it.
  EXPECT_EQ(edit->ClassName(), "TJvEdit");
  // Where the property takes what the guessed class is, it is set; elsewhere it is kept.
  EXPECT_EQ(GetObjectProp(root->FindComponent("Label1"), "FocusControl"), edit);
  std::map<std::string, std::string> values;
  // Collected in a map to look values up by name; a property that is not listed reads as an empty
  // string and fails the comparison.
  for (const auto& [name, value] : NonDefaultValues(root->FindComponent("DataSource1"), root)) values[name] = value;
  EXPECT_EQ(values["DataSet"], "gdcCompanyAccountType");
  // Cleared so that a value of DataSource1 cannot pass for one of the form's own.
  values.clear();
  for (const auto& [name, value] : NonDefaultValues(root, root)) values[name] = value;
  EXPECT_EQ(values["Menu"], "JvMainMenu1");
  EXPECT_EQ(values["PopupMenu"], "JvPopupMenu1");
}

TEST_F(RealForms, ARefusedReferenceNamesTheTargetItsClassAndTheCatalogueOption) {
  // Declared in the catalogue as a plain TComponent, the class is known and not guessed, so it
  // cannot serve as a label's FocusControl, which takes a windowed control.
  Spit(Project.File("cat.txt"), "TMyCombo : TComponent\n");
  TClassCatalogue::InstallUserFile(Project.File("cat.txt").string());
  Spit(Project.File("Refused.dfm"),
       "object F: TForm\r\n  object Label1: TLabel\r\n    FocusControl = Combo1\r\n  end\r\n"
       "  object Combo1: TMyCombo\r\n  end\r\nend\r\n");
  // Stays empty when Open does not throw, and then the searches below fail.
  std::string message;
  try {
    Open("Refused.dfm");
  } catch (const Exception& e) {
    message = e.Message();
  }
  EXPECT_NE(message.find("Label1.FocusControl"), std::string::npos) << message;
  EXPECT_NE(message.find("Combo1"), std::string::npos) << message;
  EXPECT_NE(message.find("TMyCombo"), std::string::npos) << message;
  EXPECT_NE(message.find("--catalogue"), std::string::npos) << message;
  std::string path = Project.File("Refused.dfm").string();
  // A path written twice would give different first and last positions.
  EXPECT_EQ(message.find(path), message.rfind(path)) << message;  // the path once
}

TEST_F(RealForms, ChildrenOfTheSameNameUnderDifferentParentsBelongToTheirParents) {
  TDesignedForm* form = OpenForm("children_owned.dfm");
  ASSERT_NE(form, nullptr);
  TComponent* grid2 = form->Root()->FindComponent("Grid2");
  ASSERT_NE(grid2, nullptr);
  // Searched from Grid2 and not from the form: FindComponent looks among the components its object
  // owns, so this also shows that the grid owns the row.
  TComponent* detail = grid2->FindComponent("RowDetailData");
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(GetOrdProp(detail, "Height"), 30);
  // A change to the second one goes to its own object.
  TModule* m = Ide().Find(Project.File("children_owned.dfm").string());
  ASSERT_TRUE(m->Form()->SetProperty(detail, "Height", Variant(31)));
  ASSERT_TRUE(m->Save(false, true));
  // The expected file is the original with this one number changed, so an edit that reached the
  // other component or disturbed other text would show.
  EXPECT_EQ(Project.Read("children_owned.dfm"),
            Replaced(Slurp(kReal / "children_owned.dfm"), "Height = 30", "Height = 31"));
}

TEST_F(RealForms, ACatalogueClassCanOwnTheComponentsNestedInIt) {
  // The owns-children mark makes the grid the owner of what is nested in it, where the form would
  // otherwise be. TMyLevel is left out of the catalogue on purpose of the case: the owner is
  // decided by the grid's class, not the child's.
  Spit(Project.File("owners.txt"), "TMyOwningGrid : TWinControl owns-children\n");
  TClassCatalogue::InstallUserFile(Project.File("owners.txt").string());
  Spit(Project.File("Owning.dfm"),
       "object F: TForm\r\n  object G1: TMyOwningGrid\r\n    object Level1: TMyLevel\r\n    end\r\n  end\r\n"
       "  object G2: TMyOwningGrid\r\n    object Level2: TMyLevel\r\n    end\r\n  end\r\nend\r\n");
  TModule& m = Open("Owning.dfm");
  ASSERT_NE(m.Form(), nullptr);
  TComponent* g1 = m.Form()->Form()->Root()->FindComponent("G1");
  ASSERT_NE(g1, nullptr);
  // Found through G1 itself, which holds only if G1 is the owner.
  EXPECT_NE(g1->FindComponent("Level1"), nullptr);
}

TEST_F(RealForms, UnknownContainersTakeWhatTheFileGivesThem) {
  // OpenForm also fails the test on any message, so the containers must take their children
  // without a complaint.
  TDesignedForm* form = OpenForm("unknown_containers.dfm");
  ASSERT_NE(form, nullptr);
  EXPECT_NE(form->Root()->FindComponent("TabSheet1"), nullptr);
  EXPECT_NE(form->Root()->FindComponent("TBItem1"), nullptr);
}

TEST_F(RealForms, OneFormsGuessNeverMakesALaterFormFail) {
  // The same unknown class, first with no children, then holding a control.
  ASSERT_NE(OpenForm("vendor_plain.dfm"), nullptr);
  TDesignedForm* second = OpenForm("vendor_container.dfm");
  ASSERT_NE(second, nullptr);
  auto* edit = dynamic_cast<TControl*>(second->Root()->FindComponent("Edit1"));
  ASSERT_NE(edit, nullptr);
  // Owner and parent are different things: Edit1 is found through the form, which owns it, while
  // its parent is the control it sits in.
  EXPECT_EQ(edit->Parent(), second->Root()->FindComponent("Thing2"));
}

TEST(RealFrames, UnknownClassesInsideAFramesOwnFormAreSynthesizedToo) {
  ProjectCopy project(kReal / "frame");
  // Declared before the session, whose callback refers to it, so it is destroyed after the
  // session.
  std::vector<std::string> messages;
  TIdeOptions options;
  options.OnMessage = [&](const std::string& m) { messages.push_back(m); };
  TIdeSession session(options);
  TModule& m = session.Ide().Open(project.File("UFrameHost.pas").string());
  ASSERT_NE(m.Form(), nullptr) << (messages.empty() ? "" : messages.back());
  TComponent* frame = m.Form()->Form()->Root()->FindComponent("ToolFrame1");
  ASSERT_NE(frame, nullptr);
  // Looked up in the frame's instance, as the component comes from the frame's own form file and
  // not from the host's.
  EXPECT_NE(frame->FindComponent("TBItem1"), nullptr);
  EXPECT_TRUE(m.Save(false, true));
  EXPECT_EQ(project.Read("UFrameHost.dfm"), Slurp(kReal / "frame" / "UFrameHost.dfm"));
}

// A frame whose own form file is damaged: the placing form cannot be read and its unit
// opens without it, naming the frame's file (the frame made for it is freed once).
TEST(RealFrames, AFrameWhoseOwnFormCannotBeReadLeavesTheUnitWithoutItsForm) {
  ProjectCopy project(kReal / "frame");
  // Cut off after a property without a value. The stream is a temporary, closed at the end of this
  // statement, so the damaged text is on disk before the unit is opened.
  std::ofstream(project.File("UToolFrame.dfm"), std::ios::binary | std::ios::trunc)
      << "object ToolFrame: TToolFrame\r\n  Left = \r\n";
  std::vector<std::string> messages;
  TIdeOptions options;
  options.OnMessage = [&](const std::string& m) { messages.push_back(m); };
  TIdeSession session(options);
  TModule& m = session.Ide().Open(project.File("UFrameHost.pas").string());
  EXPECT_EQ(m.Form(), nullptr);
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("UToolFrame.dfm"), std::string::npos) << messages.back();
  // Opening without the form must leave the host's form file as it was.
  EXPECT_EQ(project.Read("UFrameHost.dfm"), Slurp(kReal / "frame" / "UFrameHost.dfm"));
}

TEST_F(RealForms, ANameLineInAnObjectsBodyIsKeptAndNeverRenamesTheComponent) {
  TDesignedForm* form = OpenForm("name_property.dfm");
  ASSERT_NE(form, nullptr);
  // The name in the object's header line is the one that counts for lookups.
  EXPECT_NE(form->Root()->FindComponent("SerialDlg1"), nullptr);
  std::map<std::string, std::string> values;
  for (const auto& [name, value] : NonDefaultValues(form->Root()->FindComponent("SerialDlg1"), form->Root()))
    values[name] = value;
  // The value is given as the form file writes it, with its quotes.
  EXPECT_EQ(values["Name"], "'mySerial'");
}

TEST_F(RealForms, ASaveIsRefusedWhenTheFileWouldNotReadBackToTheFormsComponents) {
  TDesignedForm* form = OpenForm("name_property.dfm");
  ASSERT_NE(form, nullptr);
  std::string bytes = form->Bytes();
  // The unedited bytes must pass first; otherwise the refusals below would prove nothing.
  EXPECT_NO_THROW(form->CheckReadsBack(bytes));
  // Has to match the fixture's text exactly, line ends included, since the cases are made by
  // replacing it.
  const std::string label = "  object Label1: TLabel\r\n    Name = 'Label1'\r\n    Caption = 'Serial'\r\n  end\r\n";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"an object twice", Replaced(bytes, label, label + label)},
      {"an object lost", Replaced(bytes, label, "")},
      {"another class", Replaced(bytes, "Label1: TLabel", "Label1: TEdit")},
      {"an object of no component", Replaced(bytes, label, label + "  object Ghost1: TLabel\r\n  end\r\n")},
      {"not a form file", "object"},
  };
  // Even text that does not parse must surface as a write error, since the check guards a save.
  for (const Case& c : cases) EXPECT_THROW(form->CheckReadsBack(c.bytes), EWriteError) << c.what;
}

// The 8-bit text of a form is in the code page of the machine that saved it: a font's
// Charset names it, else the default set for the process, else a guess from the text.
TEST_F(RealForms, EightBitTextIsReadAndWrittenInTheFormsCodePage) {
  struct Case {
    const char* file;
    const char* caption;  // the root's, UTF-8
    const char* typed;    // a new caption, written back in the same code page
    // In Windows-1251 the two letters U+041E and U+043A are the bytes CE and EA; in code page 936
    // each of the two characters takes two bytes, CB CE and CC E5.
    const char* written;  // ... as these bytes
  } cases[] = {
      {"cp1251_charset.dfm", "\u0417\u0430\u043a\u0440\u044b\u0442\u044c", "\u041e\u043a",
       "Caption = '\xCE\xEA'"},
      {"cp936_charset.dfm", "\u6b22\u8fce", "\u5b8b\u4f53", "Caption = '\xCB\xCE\xCC\xE5'"},
      {"cp1251_default.dfm", "\u0412\u044b\u0440\u0430\u0432\u043d\u0438\u0432\u0430\u043d\u0438\u0435 "
                             "\u0442\u0435\u043a\u0441\u0442\u0430 \u043f\u043e \u0448\u0438\u0440\u0438\u043d\u0435 "
                             "\u0441\u0442\u0440\u0430\u043d\u0438\u0446\u044b",
       "\u041e\u043a", "Caption = '\xCE\xEA'"},
  };
  for (const Case& c : cases) {
    TDesignedForm* form = OpenForm(c.file);
    ASSERT_NE(form, nullptr) << c.file;
    EXPECT_EQ(GetPropValue(form->Root(), "Caption").AsString(), c.caption) << c.file;
    TModule* m = Ide().Find(Project.File(c.file).string());
    ASSERT_TRUE(m->Form()->SetProperty(form->Root(), "Caption", Variant(std::string(c.typed))));
    ASSERT_TRUE(m->Save(false, true));
    std::string original = Slurp(kReal / c.file);
    size_t line = original.find("Caption = '");
    // Swaps the first caption line up to its line end and keeps the rest byte for byte. For the
    // form without a charset, this shows that the short new caption is still written in the code
    // page found at reading.
    std::string expected = original.substr(0, line) + c.written + original.substr(original.find("\r\n", line));
    EXPECT_EQ(Project.Read(c.file), expected) << c.file;
  }
}

TEST_F(RealForms, TheDefaultCodePageSetForTheProcessGoesBeforeAGuess) {
  SetDfmDefaultCodePage(1253);
  TDesignedForm* greek = OpenForm("cp1251_default.dfm");
  // Put back before the ASSERT, which may leave the test early; a default left at 1253 would
  // change how later tests read their forms.
  SetDfmDefaultCodePage(0);
  ASSERT_NE(greek, nullptr);
  // 0xC2 is Beta in Windows-1253.
  EXPECT_EQ(GetPropValue(greek->Root(), "Caption").AsString().substr(0, 2), "\u0392");
}

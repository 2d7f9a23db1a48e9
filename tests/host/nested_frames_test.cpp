// Frames inside frames, and frames a form inherits from its ancestor: the objects a form
// file nests in them are the frame's own components, found in the frame's scope (a
// frame's ppMain is not the form's ppMain), so the form opens unmodified, saves
// byte-identical, and its edits and renames land on their own objects.
#include "host_fixture.h"

#include "host/ide/designed_form.h"
#include "rtl/typinfo.h"

using namespace zorv;
using namespace zorv_test;

namespace {

std::string Unit(const std::string& name, const std::string& uses, const std::string& cls, const std::string& parent,
                 const std::string& fields) {
  return "unit " + name + ";\n\ninterface\n\nuses Forms, Classes, StdCtrls, ExtCtrls, Menus" + uses + ";\n\ntype\n  " +
         cls + " = class(" + parent + ")\n" + fields + "  end;\n\nimplementation\n\n{$R *.dfm}\n\nend.\n";
}

// Inner (a frame with a scroll box and a panel ppMain) inside Mid (a frame) on Base (a form
// with a popup menu ppMain of its own), and Form1 inheriting Base; its unit uses only Base's.
const char* const kBaseDfm =
    "object Base: TBase\n"
    "  Caption = 'base'\n"
    "  inline Mid: TMid\n"
    "    inherited Inner: TInner\n"
    "      inherited ScrollBox: TScrollBox\n"
    "        Width = 200\n"
    "      end\n"
    "      inherited ppMain: TPanel\n"
    "        Caption = 'base'\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "  object ppMain: TPopupMenu\n"
    "  end\n"
    "end\n";
const char* const kFormDfm =
    "inherited Form1: TForm1\n"
    "  Caption = 'form'\n"
    "  inherited Mid: TMid\n"
    "    inherited Inner: TInner\n"
    "      inherited ScrollBox: TScrollBox\n"
    "        Width = 250\n"
    "      end\n"
    "      inherited ppMain: TPanel\n"
    "        Caption = 'form'\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "  inherited ppMain: TPopupMenu\n"
    "    Tag = 1\n"
    "  end\n"
    "  object ScrollBox: TScrollBox\n"
    "  end\n"
    "end\n";

struct NestedFrames : IdeFixture {
  NestedFrames() {
    Write("UInner", "", "TInner", "TFrame", "    ScrollBox: TScrollBox;\n    ppMain: TPanel;\n",
          "object Inner: TInner\n  Width = 100\n  object ScrollBox: TScrollBox\n    Width = 100\n  end\n"
          "  object ppMain: TPanel\n    Caption = 'inner'\n  end\nend\n");
    Write("UMid", ", UInner", "TMid", "TFrame", "    Inner: TInner;\n",
          "object Mid: TMid\n  Width = 150\n  inline Inner: TInner\n    inherited ScrollBox: TScrollBox\n"
          "      Width = 150\n    end\n  end\nend\n");
    Write("UBase", ", UMid", "TBase", "TForm", "    Mid: TMid;\n    ppMain: TPopupMenu;\n", kBaseDfm);
    Write("UForm", ", UBase", "TForm1", "TBase", "    ScrollBox: TScrollBox;\n", kFormDfm);
  }
  void Write(const std::string& unit, const std::string& uses, const std::string& cls, const std::string& parent,
             const std::string& fields, const std::string& dfm) {
    Spit(Project.File(unit + ".pas"), Unit(unit, uses, cls, parent, fields));
    Spit(Project.File(unit + ".dfm"), dfm);
  }
  TDesignedForm& Designed(const std::string& dfm) {
    TModule& m = Open(dfm);
    EXPECT_NE(m.Form(), nullptr) << (Messages.empty() ? "" : Messages.back());
    return *m.Form()->Form();
  }
  // The components of that name anywhere on the form, by their paths.
  static std::vector<std::string> Named(const TDesignedForm& form, const std::string& name) {
    std::vector<std::string> paths;
    for (TComponent* c : form.Components()) {
      if (!SameIdent(c->Name(), name) || c == form.Root()) continue;
      std::string path = c->Name();
      for (TComponent* o = c->Owner(); o && o != form.Root(); o = o->Owner()) path = o->Name() + "." + path;
      paths.push_back(path);
    }
    return paths;
  }
  static TComponent* At(const TDesignedForm& form, const std::string& path) {
    TComponent* c = form.Root();
    for (size_t from = 0; c;) {
      size_t dot = path.find('.', from);
      c = c->FindComponent(path.substr(from, dot - from));
      if (dot == std::string::npos) break;
      from = dot + 1;
    }
    return c;
  }
};

}  // namespace

TEST_F(NestedFrames, TheInheritedChildIsTheFramesOwnAndTheFormOpensUnmodified) {
  struct Case {
    const char* File;
    std::vector<std::string> ScrollBoxes;
    int Width;
  };
  for (const Case& c : {Case{"UMid.dfm", {"Inner.ScrollBox"}, 150}, Case{"UBase.dfm", {"Mid.Inner.ScrollBox"}, 200},
                        Case{"UForm.dfm", {"Mid.Inner.ScrollBox", "ScrollBox"}, 250}}) {
    SCOPED_TRACE(c.File);
    TDesignedForm& form = Designed(c.File);
    EXPECT_EQ(Named(form, "ScrollBox"), c.ScrollBoxes);
    EXPECT_EQ(GetOrdProp(At(form, c.ScrollBoxes.front()), "Width"), c.Width);
    EXPECT_FALSE(Ide().Find(Project.File(c.File).string())->Modified());
    const std::string before = Project.Read(c.File);
    EXPECT_TRUE(Ide().Find(Project.File(c.File).string())->Save(false, true)) << Messages.back();
    EXPECT_EQ(Project.Read(c.File), before);
  }
  // The form's popup and the frame's panel of one name each keep their class.
  TDesignedForm& form = Designed("UForm.dfm");
  EXPECT_EQ(At(form, "ppMain")->ClassName(), "TPopupMenu");
  EXPECT_EQ(At(form, "Mid.Inner.ppMain")->ClassName(), "TPanel");
  EXPECT_EQ(GetStrProp(At(form, "Mid.Inner.ppMain"), "Caption"), "form");
}

TEST_F(NestedFrames, EditsAndRenamesLandOnTheObjectsOfTheirOwnScope) {
  TFormEditor& editor = *Open("UForm.dfm").Form();
  TDesignedForm& form = *editor.Form();
  ASSERT_TRUE(editor.SetProperty(At(form, "ppMain"), "Tag", Variant(5)));
  ASSERT_TRUE(editor.SetProperty(At(form, "Mid.Inner.ppMain"), "Tag", Variant(6)));
  // The form's own ScrollBox, written after the frame's inherited one of the same name; the
  // frame's, which the form overrides, is the frame's to rename.
  ASSERT_TRUE(editor.Rename(At(form, "ScrollBox"), "sb_ScrollBox"));
  EXPECT_FALSE(editor.Rename(At(form, "Mid.Inner.ScrollBox"), "sb_Inner"));
  EXPECT_NE(Messages.back().find("ancestor"), std::string::npos) << Messages.back();
  ASSERT_TRUE(editor.GetModule()->Save(false, true)) << Messages.back();
  EXPECT_EQ(Project.Read("UForm.dfm"),
            Replaced(Replaced(Replaced(kFormDfm, "Tag = 1", "Tag = 5"), "Caption = 'form'\n      end",
                              "Caption = 'form'\n        Tag = 6\n      end"),
                     "object ScrollBox: TScrollBox", "object sb_ScrollBox: TScrollBox"));
}

TEST_F(NestedFrames, AFrameTheAncestorPlacedOpensInItsOwnScopeAlsoWhenTheAncestorCannotBeRead) {
  // Without the ancestor's unit the form is designed without its ancestor: the frame is
  // made for the `inherited` object, from the frame's own unit the form uses.
  fs::remove(Project.File("UBase.pas"));
  Spit(Project.File("UForm.pas"), Unit("UForm", ", UMid", "TForm1", "TBase", "    ScrollBox: TScrollBox;\n"));
  TDesignedForm& form = Designed("UForm.dfm");
  EXPECT_EQ(Named(form, "ScrollBox"), (std::vector<std::string>{"Mid.Inner.ScrollBox", "ScrollBox"}));
  EXPECT_EQ(Named(form, "ppMain"), (std::vector<std::string>{"Mid.Inner.ppMain", "ppMain"}));
  EXPECT_FALSE(Ide().Find(Project.File("UForm.dfm").string())->Modified());
  EXPECT_TRUE(Ide().Find(Project.File("UForm.dfm").string())->Save(false, true)) << Messages.back();
  EXPECT_EQ(Project.Read("UForm.dfm"), kFormDfm);
}

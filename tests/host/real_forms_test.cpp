// Forms as real projects have them: each small form under tests/fixtures/dfm/real shows
// one thing real form files carry (image lists, components of classes no catalogue
// knows, ...). Every one opens in the designer on its own, with no catalogue of its own,
// and comes back byte-identical from a save without edits.
#include <algorithm>
#include <cstdlib>

#include "host_fixture.h"
#include "host/designed_form.h"
#include "vcl/imglist.h"

using namespace zorv;
using namespace zorv_test;

namespace {

const fs::path kReal = fs::path(ZORV_FIXTURES) / "dfm" / "real";

// A folder holding copies of the named fixture files, and an IDE session over it.
struct RealForms : IdeFixture {
  RealForms() : IdeFixture() {}
  void Copy(const std::string& name) { fs::copy_file(kReal / name, Project.File(name)); }
  // Opens a copy of the fixture form; null (the test fails) when it does not open.
  TDesignedForm* OpenForm(const std::string& name) {
    Copy(name);
    Messages.clear();
    TModule& m = Open(name);
    EXPECT_NE(m.Form(), nullptr) << (Messages.empty() ? "" : Messages.back());
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    return m.Form() ? m.Form()->Form() : nullptr;
  }
};

class EveryRealForm : public RealForms, public ::testing::WithParamInterface<const char*> {};

}  // namespace

TEST_P(EveryRealForm, OpensAndComesBackByteIdenticalFromASaveWithoutEdits) {
  std::string name = GetParam();
  TDesignedForm* form = OpenForm(name);
  ASSERT_NE(form, nullptr);
  std::string original = Slurp(kReal / name);
  EXPECT_FALSE(form->Changed());
  EXPECT_EQ(form->Bytes(), original);
  TModule* m = Ide().Find(Project.File(name).string());
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->Save(false, true));
  EXPECT_EQ(Project.Read(name), original);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EveryRealForm, ::testing::Values("image_list.dfm"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = fs::path(info.param).stem().string();
                           std::erase_if(n, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                           return n;
                         });

TEST_F(RealForms, AnImageListStreamIsReadAsBinaryAndItsImagesDecoded) {
  TDesignedForm* form = OpenForm("image_list.dfm");
  ASSERT_NE(form, nullptr);
  auto* list = dynamic_cast<TCustomImageList*>(form->Root()->FindComponent("ImageList1"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 2);
  TBitmap image;
  ASSERT_TRUE(list->GetBitmap(0, &image));
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(image.Pixel(1, 1), 0xFF0000u);
  ASSERT_TRUE(list->GetBitmap(1, &image));
  EXPECT_EQ(image.Pixel(0, 0), 0x0000FFu);
}

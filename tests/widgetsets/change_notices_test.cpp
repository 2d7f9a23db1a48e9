// A change notice names its published property as one object per name, so a peer
// tells properties apart by identity or by id, whatever class sent the notice.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "db/dbctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/widgetset.h"

namespace {

class TNoticePeer : public TControlPeer {
public:
  TNoticePeer(TControl* control, std::vector<std::pair<TPeerChange, const TPeerProperty*>>* heard)
      : TControlPeer(control), fHeard(heard) {}
  void Update(TPeerChange change, const TPeerProperty* property) override { fHeard->push_back({change, property}); }

private:
  std::vector<std::pair<TPeerChange, const TPeerProperty*>>* fHeard;
};

class TNoticeWidgetSet : public TWidgetSet {
public:
  TNoticeWidgetSet() : fPrevious(InstalledWidgetSet()) {
    RegisterContainerPeer([this](TControl* c) { return std::make_unique<TNoticePeer>(c, &Heard); });
    SetWidgetSet(this);
  }
  ~TNoticeWidgetSet() override { SetWidgetSet(fPrevious); }
  std::vector<std::pair<TPeerChange, const TPeerProperty*>> Heard;

private:
  TWidgetSet* fPrevious;
};

TEST(ChangeNotices, OneObjectPerPropertyNameWhateverItsLetterCase) {
  const TPeerProperty& readOnly = "ReadOnly"_prop;
  EXPECT_EQ(&TPeerProperty::Named("readonly"), &readOnly);
  EXPECT_EQ(&TPeerProperty::Named("READONLY"), &readOnly);
  EXPECT_EQ(readOnly.Name(), "ReadOnly");
  EXPECT_NE(&"Checked"_prop, &readOnly);
  EXPECT_NE("Checked"_prop.Id(), readOnly.Id());
}

// An edit of the library and a data-aware edit of the table store's layer send the same
// property object; kinds that name their state come without one.
TEST(ChangeNotices, APeerComparesTheNoticesPropertyByIdentity) {
  TNoticeWidgetSet widgetset;
  TForm* form = New<TForm>(nullptr);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  auto* bound = new TDBEdit(form);
  bound->SetParent(form);
  form->HandleNeeded();
  widgetset.Heard.clear();
  edit->SetReadOnly(true);
  bound->SetReadOnly(true);
  edit->SetText("typed");
  ASSERT_EQ(widgetset.Heard.size(), 3u);
  EXPECT_EQ(widgetset.Heard[0].first, TPeerChange::Style);
  EXPECT_EQ(widgetset.Heard[0].second, &"ReadOnly"_prop);
  EXPECT_EQ(widgetset.Heard[1].second, &"ReadOnly"_prop);
  EXPECT_EQ(widgetset.Heard[2].first, TPeerChange::Text);
  EXPECT_EQ(widgetset.Heard[2].second, nullptr);
  FreeAndNil(form);
}

}  // namespace

// The peer a widgetset makes for a control: the class registered for the control's class
// or its nearest registered ancestor, a container peer for a class it knows nothing of,
// none from a widgetset that registered nothing; and the end of peers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vcl/buttons.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/widgetset.h"

namespace {

// A peer that says which registration made it and keeps, for its end, only what it
// was given when made (as a real backend keeps its own window).
class TTaggedPeer : public TControlPeer {
public:
  TTaggedPeer(TControl* control, std::string tag, std::vector<std::string>* ends)
      : TControlPeer(control), Tag(std::move(tag)), fName(control->Name()), fEnds(ends) {}
  ~TTaggedPeer() override { fEnds->push_back(fName); }
  const std::string Tag;

private:
  std::string fName;
  std::vector<std::string>* fEnds;
};

class TTaggingWidgetSet : public TWidgetSet {
public:
  TTaggingWidgetSet() : fPrevious(InstalledWidgetSet()) { SetWidgetSet(this); }
  ~TTaggingWidgetSet() override { SetWidgetSet(fPrevious); }
  void Register(TClass cls, const std::string& tag) {
    RegisterPeerClass(cls, [this, tag](TControl* c) { return std::make_unique<TTaggedPeer>(c, tag, &Ends); });
  }
  void RegisterContainer(const std::string& tag) {
    RegisterContainerPeer([this, tag](TControl* c) { return std::make_unique<TTaggedPeer>(c, tag, &Ends); });
  }
  std::vector<std::string> Ends;  // the names of the controls whose peers ended, in order

private:
  TWidgetSet* fPrevious;
};

std::string TagOf(const TControl* control) {
  if (control->Peer() == nullptr) return "(none)";
  auto* tagged = dynamic_cast<TTaggedPeer*>(control->Peer());
  return tagged != nullptr ? tagged->Tag : "(plain)";
}

struct PeerChoice {
  const char* Row;
  TClass Class;
  const char* Expected;
};

class PeerClassChoice : public ::testing::TestWithParam<PeerChoice> {};

// Buttons and windowed controls are known; a bit button is shown as a button, a panel
// as a windowed control, a label (no windowed ancestor) as the container.
TEST_P(PeerClassChoice, TheNearestRegisteredAncestorsPeerClass) {
  TTaggingWidgetSet widgetset;
  widgetset.Register(TButton::StaticClass(), "button");
  widgetset.Register(TWinControl::StaticClass(), "windowed");
  widgetset.Register(TCustomForm::StaticClass(), "form");
  widgetset.RegisterContainer("container");
  TForm* form = New<TForm>(nullptr);
  auto* control = static_cast<TControl*>(GetParam().Class->Create(form));
  control->SetParent(form);
  form->HandleNeeded();
  EXPECT_EQ(TagOf(form), "form");
  EXPECT_EQ(TagOf(control), GetParam().Expected);
  FreeAndNil(form);
}

INSTANTIATE_TEST_SUITE_P(Peers, PeerClassChoice,
                         ::testing::Values(PeerChoice{"Button", TButton::StaticClass(), "button"},
                                           PeerChoice{"BitButton", TBitBtn::StaticClass(), "button"},
                                           PeerChoice{"Panel", TPanel::StaticClass(), "windowed"},
                                           PeerChoice{"Edit", TEdit::StaticClass(), "windowed"},
                                           PeerChoice{"Label", TLabel::StaticClass(), "container"},
                                           PeerChoice{"Image", TImage::StaticClass(), "container"}),
                         [](const auto& info) { return std::string(info.param.Row); });

// A backend that registered classes but no container still gives every control a peer.
TEST(Peers, AClassNoRegistrationCoversGetsAPlainPeerWithoutAContainer) {
  TTaggingWidgetSet widgetset;
  widgetset.Register(TWinControl::StaticClass(), "windowed");
  TForm* form = New<TForm>(nullptr);
  auto* label = new TLabel(form);
  label->SetParent(form);
  form->HandleNeeded();
  EXPECT_EQ(TagOf(label), "(plain)");
  EXPECT_NE(label->Handle(), nullptr);
  EXPECT_EQ(widgetset.PeerClassOf(TLabel::StaticClass()), nullptr);
  EXPECT_EQ(widgetset.PeerClassOf(TBitBtn::StaticClass()), TWinControl::StaticClass());
  FreeAndNil(form);
}

TEST(Peers, AWidgetsetThatRegisteredNothingMakesNoPeers) {
  TTaggingWidgetSet widgetset;
  TForm* form = New<TForm>(nullptr);
  auto* button = new TButton(form);
  button->SetParent(form);
  form->Show();
  EXPECT_FALSE(form->HandleAllocated());
  EXPECT_FALSE(button->HandleAllocated());
  EXPECT_EQ(button->Handle(), nullptr);
  FreeAndNil(form);
}

// Freeing a form ends every peer on it, the children's before their parent's (a
// backend's child windows must not outlive the parent window they stand in); a control
// freed alone ends its own.
TEST(Peers, PeersEndChildrenFirstWhenTheirControlsAreFreed) {
  TTaggingWidgetSet widgetset;
  widgetset.RegisterContainer("container");
  TForm* form = New<TForm>(nullptr);
  form->SetName("Form");
  auto* panel = new TPanel(form);
  panel->SetName("Panel");
  panel->SetParent(form);
  auto* edit = new TEdit(form);
  edit->SetName("Edit");
  edit->SetParent(panel);
  auto* label = new TLabel(form);
  label->SetName("Label");
  label->SetParent(form);
  form->HandleNeeded();
  FreeAndNil(label);
  EXPECT_EQ(widgetset.Ends, std::vector<std::string>{"Label"});
  widgetset.Ends.clear();
  FreeAndNil(form);
  EXPECT_EQ(widgetset.Ends, (std::vector<std::string>{"Edit", "Panel", "Form"}));
}

// A control deleted without Free (no BeforeDestruction) ends its peer all the same.
TEST(Peers, APlainDeleteEndsThePeerToo) {
  TTaggingWidgetSet widgetset;
  widgetset.RegisterContainer("container");
  auto* panel = new TPanel(nullptr);
  panel->SetName("Panel");
  auto* edit = new TEdit(nullptr);
  edit->SetName("Edit");
  edit->SetParent(panel);
  panel->HandleNeeded();
  delete panel;  // takes its child with it
  EXPECT_EQ(widgetset.Ends, (std::vector<std::string>{"Edit", "Panel"}));
}

}  // namespace

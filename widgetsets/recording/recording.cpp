/*
 * Writes down what controls and menus report to their peers. A TPeer passes each change to Record,
 * which has ValueOf turn the control's state into text, by way of PropertyText when a property is
 * named; a TMenuRecorder stores its menu's notices directly. Both kinds of peer enter themselves
 * in the widgetset's sets and leave them when destroyed, and the widgetset's destructor uses those
 * sets to end the remaining peers before it goes.
 */
#include "recording/recording.h"

#include "rtl/typinfo.h"
#include "rtl/strings.h"
#include "vcl/classes.h"
#include "vcl/collection.h"
#include "vcl/controls.h"
#include "vcl/graphics.h"
#include "vcl/menus.h"

class TRecordingWidgetSet::TPeer : public TControlPeer {
public:
  TPeer(TControl* control, TRecordingWidgetSet& owner) : TControlPeer(control), fOwner(owner), fKey(control) {
    fOwner.fPeers.insert(fKey);
    ++fOwner.fCreated;
  }
  // Takes itself off the list by the key it keeps: the control is not read here.
  ~TPeer() override { fOwner.fPeers.erase(fKey); }
  void Update(TPeerChange change, const TPeerProperty* property) override {
    // Without a property the name is empty, which makes ValueOf choose by the kind of change.
    fOwner.Record(Control(), change, property != nullptr ? std::string_view(property->Name()) : std::string_view());
  }

private:
  TRecordingWidgetSet& fOwner;
  const TControl* fKey;
};

class TRecordingWidgetSet::TMenuRecorder : public TMenuPeer {
public:
  TMenuRecorder(TMenu* menu, TRecordingWidgetSet& owner) : TMenuPeer(menu), fOwner(owner), fKey(menu) {
    fOwner.fMenuPeers.insert(menu);
  }
  ~TMenuRecorder() override { fOwner.fMenuPeers.erase(fKey); }
  void ItemChanged(TMenuItem* item, TMenuChange change) override {
    // The value is read now and kept as text, so a later change to the item does not alter this
    // notice; menu and item are kept as bare pointers.
    fOwner.fMenuNotices.push_back({Menu(), item, change, MenuItemValue(item, change)});
  }

private:
  static std::string MenuItemValue(const TMenuItem* item, TMenuChange change) {
    auto flag = [](bool value) { return std::string(value ? "True" : "False"); };
    switch (change) {
      case TMenuChange::ShortCut: return ShortCutToText(static_cast<TShortCut>(item->ShortCut()));
      // Image index 2 with a 16 by 16 bitmap gives "2,16x16".
      case TMenuChange::Image:
        return std::to_string(item->ImageIndex()) + "," + std::to_string(item->Bitmap()->Width()) + "x" +
               std::to_string(item->Bitmap()->Height());
      case TMenuChange::Enabled: return flag(item->Enabled());
      case TMenuChange::Visible: return flag(item->Visible());
      case TMenuChange::Checked: return flag(item->Checked());
      default: return item->Caption();
    }
  }
  TRecordingWidgetSet& fOwner;
  TMenu* fKey;
};

std::unique_ptr<TMenuPeer> TRecordingWidgetSet::CreateMenuPeer(TMenu* menu) {
  return std::make_unique<TMenuRecorder>(menu, *this);
}

// fPrevious has to be read before SetWidgetSet, or the destructor would put back this object
// itself.
TRecordingWidgetSet::TRecordingWidgetSet() : fPrevious(InstalledWidgetSet()) {
  RegisterContainerPeer([this](TControl* control) { return std::make_unique<TPeer>(control, *this); });
  SetWidgetSet(this);
}

TRecordingWidgetSet::~TRecordingWidgetSet() {
  // A control outliving this widgetset must not keep a peer that points back here.
  const std::set<const TControl*> peers = fPeers;
  // The loop runs over a copy because each peer that ends erases its key from fPeers. The count is
  // checked again in case ending one peer has also ended others further on in the copy.
  for (const TControl* control : peers)
    if (fPeers.count(control) != 0) const_cast<TControl*>(control)->DestroyPeer();
  const std::set<TMenu*> menus = fMenuPeers;
  for (TMenu* menu : menus) menu->DestroyPeer();
  // If another widgetset has been installed since, it stays in place.
  if (InstalledWidgetSet() == this) SetWidgetSet(fPrevious);
}

std::vector<TPeerNotice> TRecordingWidgetSet::NoticesOf(const TControl* control) const {
  std::vector<TPeerNotice> notices;
  for (const TPeerNotice& notice : fNotices)
    if (notice.Control == control) notices.push_back(notice);
  return notices;
}

void TRecordingWidgetSet::Record(TControl* control, TPeerChange change, std::string_view property) {
  fNotices.push_back({control, change, std::string(property), ValueOf(control, change, property)});
}

namespace {

std::string FontText(const TFont& font) {
  return font.Name() + "," + std::to_string(font.Size()) + "," + std::to_string(font.Color()) + "," +
         std::to_string(font.Style());
}

std::string PropertyText(const TControl* control, const std::string& name) {
  const TPropInfo* prop = GetPropInfo(control, name);
  if (prop == nullptr) return "?";
  if (prop->Kind == TPropKind::Object || prop->Kind == TPropKind::Collection) {
    TObject* object = GetObjectProp(control, name);
    if (const auto* strings = dynamic_cast<const TStrings*>(object)) return strings->Text();
    if (const auto* font = dynamic_cast<const TFont*>(object)) return FontText(*font);
    // The picture is swapped for its bitmap so that the next test writes its size, such as
    // "32x16".
    if (const auto* picture = dynamic_cast<const TPicture*>(object)) object = picture->Bitmap();
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(object))
      return std::to_string(bitmap->Width()) + "x" + std::to_string(bitmap->Height());
    if (const auto* component = dynamic_cast<const TComponent*>(object)) return component->Name();
    if (const auto* collection = dynamic_cast<const TCollection*>(object)) return std::to_string(collection->Count());
    // A null object fails every cast above and comes out as "nil"; an object of none of these
    // kinds gives its class name.
    return object != nullptr ? object->ClassName() : "nil";
  }
  return GetPropValue(control, name, true).AsString();
}

}  // namespace

std::string TRecordingWidgetSet::ValueOf(const TControl* control, TPeerChange change, std::string_view property) {
  // A named property wins over the kind of change; the switch serves only notices without one.
  if (!property.empty()) return PropertyText(control, std::string(property));
  auto flag = [](bool value) { return std::string(value ? "True" : "False"); };
  switch (change) {
    case TPeerChange::Bounds:
      return std::to_string(control->Left()) + "," + std::to_string(control->Top()) + "," +
             std::to_string(control->Width()) + "," + std::to_string(control->Height());
    case TPeerChange::Text: return control->GetText();
    case TPeerChange::Visible: return flag(control->Visible());
    case TPeerChange::Enabled: return flag(control->Enabled());
    case TPeerChange::Font: return FontText(*control->Font());
    case TPeerChange::Color: return std::to_string(control->Color());
    // A hint "Save" with ShowHint off reads "Save (not shown)".
    case TPeerChange::Hint: return control->Hint() + (control->ShowHint() ? "" : " (not shown)");
    case TPeerChange::Cursor: return std::to_string(control->Cursor());
    case TPeerChange::Parent: return control->Parent() != nullptr ? control->Parent()->Name() : "";
    // Kinds without a case here, such as Other, give an empty text when no property is named.
    default: return "";
  }
}

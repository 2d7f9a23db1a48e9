/*
 * Gives each line of a list box a check state and an enabled flag, held in a string list that
 * replaces the box's own. Edits made directly on Items therefore move the marks too, and the box
 * reads and writes them through Lines and At. A user's toggle goes through SetState as code does,
 * but also fires OnClickCheck.
 */
#include "vcl/checklst.h"

#include <vector>

namespace {

// The lines of a check list with their marks: every insertion and deletion keeps the
// marks with their lines.
class TCheckListStrings : public TStringList {
public:
  struct Mark {
    TCheckBoxState State = cbUnchecked;
    bool Enabled = true;
  };
  std::vector<Mark> Marks;

  int AddObject(const std::string& s, TObject* object) override {
    int index = TStringList::AddObject(s, object);
    Sync(index, true);
    return index;
  }
  void InsertObject(int index, const std::string& s, TObject* object) override {
    TStringList::InsertObject(index, s, object);
    Sync(index, true);
  }
  void Delete(int index) override {
    TStringList::Delete(index);
    // Marks can be shorter than the list until the next Fit, hence the check against its own size.
    if (index >= 0 && index < static_cast<int>(Marks.size())) Marks.erase(Marks.begin() + index);
  }
  void Clear() override {
    TStringList::Clear();
    Marks.clear();
  }
  void Exchange(int index1, int index2) override {
    TStringList::Exchange(index1, index2);
    Fit();
    std::swap(Marks[index1], Marks[index2]);
  }
  // The reference points into the vector, so it must not be kept across a change to the list.
  Mark& At(int index) {
    CheckIndex(index);
    Fit();
    return Marks[index];
  }

private:
  // Adds a mark only when exactly one is lacking. Inserting at 1 into three lines gives Count() 4
  // against 3 marks, so a fresh mark goes in at 1 and the later ones move up. A second call for
  // the same insertion finds the sizes equal and adds nothing.
  void Sync(int index, bool inserted) {
    if (inserted && index >= 0 && index <= static_cast<int>(Marks.size()) &&
        static_cast<int>(Marks.size()) == Count() - 1)
      Marks.insert(Marks.begin() + index, Mark{});
    Fit();
  }
  void Fit() { Marks.resize(Count()); }
};

// The unchecked cast relies on the list installed by the constructor staying in place.
TCheckListStrings* Lines(const TCheckListBox* box) { return static_cast<TCheckListStrings*>(box->Items()); }

}  // namespace

RTL_IMPLEMENT_CLASS(TCheckListBox) {
  publish::Align(b);
  b.Property<bool>("AllowGrayed", &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed, Variant(false));
  publish::Anchors(b);
  publish::Color(b, clWindow);
  publish::ListPropertiesFromConstraintsToItems(b);
  publish::ListPropertiesFromParentColorToSorted(b);
  publish::TabOrder(b);
  publish::TabStop(b, true);
  publish::Visible(b);
  publish::ClickEvents(b);
  b.Event<TNotifyEvent>("OnClickCheck", &TCheckListBox::OnClickCheck);
  publish::FocusEvents(b);
  publish::KeyEvents(b);
  publish::MouseEvents(b);
}

TCheckListBox::TCheckListBox(TComponent* owner) : TCustomListBox(owner) {
  ReplaceItems(std::make_unique<TCheckListStrings>());
}

TCheckBoxState TCheckListBox::State(int index) const { return Lines(this)->At(index).State; }

void TCheckListBox::SetState(int index, TCheckBoxState value) {
  auto& mark = Lines(this)->At(index);
  if (mark.State == value) return;
  mark.State = value;
  Changed(TPeerChange::Items, "Items"_prop);
}

bool TCheckListBox::ItemEnabled(int index) const { return Lines(this)->At(index).Enabled; }

void TCheckListBox::SetItemEnabled(int index, bool value) {
  Lines(this)->At(index).Enabled = value;
  Invalidate();
}

bool TCheckListBox::UserToggle(int index) {
  if (!ItemEnabled(index)) return false;
  if (ItemIndex() != index) UserSelect(index);
  // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it grayed is
  // skipped, though an item already grayed still goes to checked.
  TCheckBoxState next = State(index) == cbUnchecked ? (fAllowGrayed ? cbGrayed : cbChecked)
                        : State(index) == cbChecked ? cbUnchecked
                                                    : cbChecked;
  SetState(index, next);
  FireEvent(OnClickCheck, this);
  return true;
}

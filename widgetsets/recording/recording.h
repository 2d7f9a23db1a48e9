// A widgetset that records what the library tells its peers. It creates a peer for
// every control whose handle is needed and keeps, in order, each change sent to one:
// the control, what changed and the new value as the peer would read it. Tests use it
// to check that what a user would see reaches the backend. It shows nothing and runs
// no modal loop (the plain widgetset's behaviour).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "vcl/widgetset.h"

class TControl;

// One change as a peer heard it.
struct TPeerNotice {
  TControl* Control = nullptr;
  TPeerChange Change = TPeerChange::Other;
  std::string Property;  // the published property, for Value, Items and Style
  std::string Value;     // the new value, read from the control when it was told
};

// One change of a menu item as the peer of its menu heard it.
struct TMenuNotice {
  TMenu* Menu = nullptr;
  TMenuItem* Item = nullptr;
  TMenuChange Change = TMenuChange::Caption;
  std::string Value;  // the item's caption, or the state that changed ("True", "Ctrl+D", an image index)
};

class TRecordingWidgetSet : public TWidgetSet {
public:
  // Installs itself as the current widgetset; the destructor takes its peers back from
  // the controls still alive and restores the widgetset that was current before.
  TRecordingWidgetSet();
  ~TRecordingWidgetSet() override;
  const char* Name() const override { return "recording"; }

  // The changes heard so far, in order.
  const std::vector<TPeerNotice>& Notices() const { return fNotices; }
  // Those of one control.
  std::vector<TPeerNotice> NoticesOf(const TControl* control) const;
  void Clear() {
    fNotices.clear();
    fMenuNotices.clear();
  }
  // The changes of menu items heard by the peers of their menus, in order.
  const std::vector<TMenuNotice>& MenuNotices() const { return fMenuNotices; }
  // Controls that have a peer now, and the number of peers ever created.
  bool HasPeer(const TControl* control) const { return fPeers.count(control) != 0; }
  int PeersCreated() const { return fCreated; }

  // The new value a peer reads for a change (see TPeerNotice::Value): the bounds as
  // "left,top,width,height", the text, "True"/"False", the font as
  // "name,size,color,style", a list's lines joined by line breaks, or the published
  // property's value as a form file writes it.
  static std::string ValueOf(const TControl* control, TPeerChange change, std::string_view property);

  std::unique_ptr<TMenuPeer> CreateMenuPeer(TMenu* menu) override;

private:
  class TMenuRecorder;
  friend class TMenuRecorder;
  // The one peer class, registered as the container peer so every control class gets
  // it: each change is recorded, and the peer's end takes it off the list of peers.
  class TPeer;
  friend class TPeer;
  void Record(TControl* control, TPeerChange change, std::string_view property);

  TWidgetSet* fPrevious = nullptr;
  std::set<const TControl*> fPeers;
  std::set<TMenu*> fMenuPeers;
  std::vector<TMenuNotice> fMenuNotices;
  std::vector<TPeerNotice> fNotices;
  int fCreated = 0;
};

/*
 * Gives every widgetset call a default that needs no screen, and holds the pointer that chooses
 * between an installed widgetset and the plain one.
 */
#include "vcl/widgetset.h"

#include <cstdio>
#include <iterator>

#include "rtl/exceptions.h"

const char* PeerChangeName(TPeerChange change) {
  // The names are indexed by the enumeration's value, so both must keep the same order; a value
  // past the end gives "?".
  static const char* const names[] = {"Bounds", "Text",  "Visible", "Enabled", "Font", "Color",  "Value",
                                      "Items",  "Style", "Focus",   "Parent",  "Hint", "Cursor", "Other"};
  auto index = static_cast<size_t>(change);
  return index < std::size(names) ? names[index] : "?";
}

void* TWidgetSet::CreatePeer(TControl*) { return nullptr; }
void TWidgetSet::UpdatePeer(TControl*, TPeerChange, std::string_view) {}
void TWidgetSet::DestroyPeer(TControl*) {}
void TWidgetSet::Repaint(TControl*) {}
void TWidgetSet::ShowForm(TCustomForm*) {}
void TWidgetSet::HideForm(TCustomForm*) {}

void TWidgetSet::RunModal(TCustomForm*) {
  throw EInvalidOperation("No widgetset is installed to show a modal form");
}

void TWidgetSet::ProcessMessages() {}
void TWidgetSet::Run() {}

int TWidgetSet::MessageBox(const TMessageBoxRequest& request) {
  std::fprintf(stderr, "%s%s%s\n", request.Caption.c_str(), request.Caption.empty() ? "" : ": ", request.Text.c_str());
  return request.DefaultButton;
}

void TWidgetSet::TimerChanged(TTimer*) {}
void TWidgetSet::TimerDestroyed(TTimer*) {}
void TWidgetSet::MenuChanged(TMenu*) {}
void TWidgetSet::SetCursor(int) {}

// This code is below 33, so callers read it as a failure.
HINSTANCE TWidgetSet::ShellExecute(const TShellRequest&) { return SE_ERR_NOASSOC; }

namespace {
TWidgetSet gPlain;
// Null rather than the plain object's address, so InstalledWidgetSet can report that nothing is
// installed.
TWidgetSet* gCurrent = nullptr;
}  // namespace

TWidgetSet& WidgetSet() { return gCurrent != nullptr ? *gCurrent : gPlain; }
TWidgetSet* InstalledWidgetSet() { return gCurrent; }
void SetWidgetSet(TWidgetSet* widgetset) {
  gCurrent = widgetset;
  // The handler looks up the current widgetset at each request and captures no pointer.
  if (widgetset == nullptr) SetShellHandler(nullptr);
  else SetShellHandler([](const TShellRequest& request) { return WidgetSet().ShellExecute(request); });
}

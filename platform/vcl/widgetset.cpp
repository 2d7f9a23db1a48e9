#include "vcl/widgetset.h"

#include <cstdio>

#include "rtl/exceptions.h"

void TWidgetSet::UpdatePeer(TControl*, TPeerChange) {}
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

HINSTANCE TWidgetSet::ShellExecute(const TShellRequest&) { return SE_ERR_NOASSOC; }

namespace {
TWidgetSet gPlain;
TWidgetSet* gCurrent = nullptr;
}  // namespace

TWidgetSet& WidgetSet() { return gCurrent != nullptr ? *gCurrent : gPlain; }
void SetWidgetSet(TWidgetSet* widgetset) {
  gCurrent = widgetset;
  if (widgetset == nullptr) SetShellHandler(nullptr);
  else SetShellHandler([](const TShellRequest& request) { return WidgetSet().ShellExecute(request); });
}

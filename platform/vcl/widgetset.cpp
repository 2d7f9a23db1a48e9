/*
 * Gives the answers a program gets while no backend is installed, and those a backend inherits
 * where it does not override a method. Peers come from factories held by control class: CreatePeer
 * asks PeerClassOf for the nearest registered ancestor, then falls back to the container factory
 * and a plain peer. Change notices share one process-wide table of property objects, filled on
 * demand under a lock. A single global pointer decides which widgetset WidgetSet() returns, and
 * replacing it also redirects the shell's open requests.
 */
#include "vcl/widgetset.h"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <map>
#include <mutex>

#include "rtl/exceptions.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"

const char* PeerChangeName(TPeerChange change) {
  // The names stand in the order of TPeerChange, which indexes them. A kind added in the middle of
  // the enum needs its name at the same place here, or the later ones shift; one past the end
  // gives "?".
  static const char* const names[] = {"Bounds", "Text",  "Visible", "Enabled", "Font", "Color",  "Value",
                                      "Items",  "Style", "Focus",   "Parent",  "Hint", "Cursor", "Other"};
  auto index = static_cast<size_t>(change);
  return index < std::size(names) ? names[index] : "?";
}

const TPeerProperty& TPeerProperty::Named(std::string_view name) {
  // Keys in upper case: the platform's names ignore letter case. Entries are never
  // removed, so the references handed out stay valid.
  static std::mutex guard;
  static std::map<std::string, std::unique_ptr<TPeerProperty>> properties;
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Held over both the search and the insertion, so two threads asking for a new name at once get
  // the same object and the ids stay distinct.
  std::lock_guard<std::mutex> lock(guard);
  auto it = properties.find(key);
  if (it == properties.end()) {
    const int id = static_cast<int>(properties.size()) + 1;
    // Direct new because std::make_unique cannot reach the private constructor. The object keeps
    // the spelling of its first use: after "Checked", asking for "CHECKED" returns the object
    // whose Name() is "Checked".
    it = properties.emplace(std::move(key), std::unique_ptr<TPeerProperty>(new TPeerProperty(id, std::string(name))))
             .first;
  }
  return *it->second;
}

const char* MenuChangeName(TMenuChange change) {
  static const char* const names[] = {"Caption", "ShortCut", "Image", "Enabled", "Visible", "Checked", "Inserted",
                                      "Removing"};
  auto index = static_cast<size_t>(change);
  return index < std::size(names) ? names[index] : "?";
}

void TWidgetSet::RegisterPeerClass(TClass controlClass, TPeerFactory factory) {
  if (controlClass == nullptr) throw EInvalidOperation("A peer class needs the control class it stands for");
  fPeerClasses[controlClass] = std::move(factory);
}

void TWidgetSet::RegisterContainerPeer(TPeerFactory factory) { fContainerPeer = std::move(factory); }

TClass TWidgetSet::PeerClassOf(TClass cls) const {
  for (TClass c = cls; c != nullptr; c = c->ClassParent())
    if (fPeerClasses.count(c) != 0) return c;
  return nullptr;
}

std::unique_ptr<TControlPeer> TWidgetSet::CreatePeer(TControl* control) const {
  if (fPeerClasses.empty() && !fContainerPeer) return nullptr;
  std::unique_ptr<TControlPeer> peer;
  // at() cannot miss, since PeerClassOf returns a key of the map. A factory that returns null ends
  // in the plain peer below; the container factory is not tried then.
  if (TClass cls = PeerClassOf(control->ClassType())) peer = fPeerClasses.at(cls)(control);
  else if (fContainerPeer) peer = fContainerPeer(control);
  // A class the backend does not know is still on screen, as a plain container.
  if (peer == nullptr) peer = std::make_unique<TControlPeer>(control);
  return peer;
}

namespace {

// A rough text extent for a font: a width a character and a height a line.
int FormulaCharWidth(const TFont& font) { return std::max(1, (std::abs(font.Height()) * 6 + 10) / 11); }

}  // namespace

// With a font height of -11 the width is (66 + 10) / 11 = 6 a byte of text and the line (143 + 10)
// / 11 = 13, so "abcd" takes 24 x 13. Adding 10 before dividing by 11 rounds up.
TSize TWidgetSet::TextExtent(const TFont& font, std::string_view text) {
  return {static_cast<int>(text.size()) * FormulaCharWidth(font), LineHeight(font)};
}

int TWidgetSet::LineHeight(const TFont& font) { return std::max(1, (std::abs(font.Height()) * 13 + 10) / 11); }

TSize TWidgetSet::ScreenSize() { return {1024, 768}; }

void TWidgetSet::Repaint(TControl*) {}
void TWidgetSet::ShowForm(TCustomForm*) {}
void TWidgetSet::HideForm(TCustomForm*) {}

void TWidgetSet::RunModal(TCustomForm*) {
  throw EInvalidOperation("No widgetset is installed to show a modal form");
}

void TWidgetSet::ProcessMessages() {}
void TWidgetSet::Run() {}

namespace {

// Compares addresses without following the pointer, so it may be asked about a timer that has been
// destroyed.
bool Alive(const TTimer* timer) {
  const auto& timers = TTimer::LiveTimers();
  return std::find(timers.begin(), timers.end(), timer) != timers.end();
}

}  // namespace

void TWidgetSet::RunFor(int64_t milliseconds) {
  const int64_t end = std::max<int64_t>(0, milliseconds);
  int64_t now = 0;
  std::map<const TTimer*, int64_t> due;
  for (;;) {
    // Timers that appeared since start counting now; those that went are forgotten.
    for (auto it = due.begin(); it != due.end();) it = Alive(it->first) ? std::next(it) : due.erase(it);
    TTimer* next = nullptr;
    int64_t nextDue = 0;
    for (TTimer* timer : TTimer::LiveTimers()) {
      if (!timer->Running()) continue;
      // emplace leaves a known timer's due time alone and adds a new one at now plus its interval.
      // Intervals of 100 and 250 in a span of 300 tick at 100, 200, 250 and 300.
      auto [it, added] = due.emplace(timer, now + timer->Interval());
      if (it->second <= end && (next == nullptr || it->second < nextDue)) next = timer, nextDue = it->second;
    }
    if (next == nullptr) return;
    now = nextDue;
    // Stored before the tick, because next may no longer exist after it.
    due[next] = now + next->Interval();
    try {
      next->Tick();  // may destroy the timer
    } catch (...) {
      Application->HandleException(nullptr);
    }
  }
}

int TWidgetSet::MessageBox(const TMessageBoxRequest& request) {
  std::fprintf(stderr, "%s%s%s\n", request.Caption.c_str(), request.Caption.empty() ? "" : ": ", request.Text.c_str());
  return request.DefaultButton;
}

void TWidgetSet::TimerChanged(TTimer*) {}
void TWidgetSet::TimerDestroyed(TTimer*) {}
std::unique_ptr<TMenuPeer> TWidgetSet::CreateMenuPeer(TMenu*) { return nullptr; }
void TWidgetSet::SetCursor(int) {}

HINSTANCE TWidgetSet::ShellExecute(const TShellRequest&) { return SE_ERR_NOASSOC; }

namespace {
TWidgetSet gPlain;
TWidgetSet* gCurrent = nullptr;
}  // namespace

TWidgetSet& WidgetSet() { return gCurrent != nullptr ? *gCurrent : gPlain; }
TWidgetSet* InstalledWidgetSet() { return gCurrent; }
void SetWidgetSet(TWidgetSet* widgetset) {
  gCurrent = widgetset;
  // The handler looks the widgetset up at the time of the request instead of capturing the
  // pointer, so it holds nothing that could go stale.
  if (widgetset == nullptr) SetShellHandler(nullptr);
  else SetShellHandler([](const TShellRequest& request) { return WidgetSet().ShellExecute(request); });
}

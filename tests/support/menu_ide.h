// An IDE that offers its main menu only (INTAServices), for the tests of what the package
// adds to the menu: no notifiers, no other services.
#pragma once

#include <string>

#include "toolsapi/toolsapi.h"
#include "vcl/menus.h"

namespace zorv_test {

class TMenuOnlyIDE : public TInterfacedObject, public INTAServices {
public:
  RTL_IMPLEMENT_IINTERFACE(TMenuOnlyIDE, INTAServices)
  // A main menu of that many top-level items, "&M0", "&M1", ...
  explicit TMenuOnlyIDE(int topItems = 11) : fMenu(new TMainMenu(nullptr)) {
    for (int i = 0; i < topItems; ++i) {
      auto* item = new TMenuItem(fMenu);
      item->SetCaption("&M" + std::to_string(i));
      fMenu->Items()->Add(item);
    }
  }
  ~TMenuOnlyIDE() override { delete fMenu; }
  TMainMenu* GetMainMenu() override { return fMenu; }

private:
  TMainMenu* fMenu;
};

}  // namespace zorv_test

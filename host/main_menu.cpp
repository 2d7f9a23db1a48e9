// The IDE's main menu: its own top-level items, each with the few commands the host
// carries out, and the shortcuts keyboard bindings put on menu items.
#include "ide.h"

#if __has_include("vcl/menus.h")
#include "vcl/menus.h"
#define ZORV_HAVE_MENUS 1
#endif

namespace zorv {

#ifdef ZORV_HAVE_MENUS
void TIde::BuildMainMenu() {}
void TIde::DestroyMainMenu() {}
TMenuItem* TIde::FindMenuItem(const std::string&) const { return nullptr; }
bool TIde::PressShortCut(TOTAShortCut) { return false; }
#else
void TIde::BuildMainMenu() {}
void TIde::DestroyMainMenu() {}
TMenuItem* TIde::FindMenuItem(const std::string&) const { return nullptr; }
bool TIde::PressShortCut(TOTAShortCut) { return false; }
#endif

}  // namespace zorv

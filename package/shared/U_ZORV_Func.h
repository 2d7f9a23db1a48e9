// Shared routines of the package.
//
// The package directory: the package's tables lie in the folder the IDE loads
// ZORVIDEx_1.bpl from, found among the IDE's known packages in the registry.
// The in-memory string table and the routines that localize the menu and the dialogs;
// freeing forms through their variable; the criteria controls of the search dialogs;
// a few general routines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "rtl/exceptions.h"
#include "rtl/object.h"
#include "rtl/variant.h"
#include "vcl/widgetset.h"

class TClientDataSet;
class TStringList;
class TComponent;
class TCustomForm;
class TCheckBox;
class TMainMenu;
class TMenuItem;
struct IOTAKeyBindingServices;
template <class I>
class IPtr;

// ---- Package directory ------------------------------------------------------------

// The folder of the installed package file, without a trailing separator (a drive root
// keeps it); empty when the package is not among the IDE's known packages. Set once
// when the package loads, emptied when it unloads.
extern std::string v_Diretorio_Package;

// The value names of a registry key, in the registry's order; a key that does not exist
// is created empty, and one that can be neither opened nor created has none. The caller
// owns (and frees) the list. A failure reading the registry goes on to the caller.
TStringList* FN_Chaves_Registry(uint32_t RootKey, const std::string& KeyPath);

// The registered full path of a package file among the IDE's known packages: the last
// value name whose tail is the file name, the letters a to z compared without regard to
// case; empty text when none is.
std::string FN_Diretorio_Package(const std::string& PackageName);

// ---- Opening and searching tables -------------------------------------------------

// Opens a table from its file in the package directory (the directory, the platform's
// path delimiter, the file name). No file there: returns at once and the table is left
// as it was. Otherwise the table is closed, given that path as its file name and
// opened; a failure of these steps is shown in one message box (the failure's text,
// then the directory and the file name on lines of their own) and goes no further.
void PR_Abre_DataSet(TClientDataSet* Table, const std::string& FileName);
// The same without the message box: the text it would show, empty when the table was
// opened or its file is not there.
std::string FN_Abre_DataSet(TClientDataSet* Table, const std::string& FileName);

// Moves the table to the first record (in table order, under its filter) whose field's
// edit text matches Value: the whole text when Exact, a part of it otherwise, the letters
// a to z compared without regard to case. Bound controls are frozen for the scan, and
// every move fires the table's after-scroll event. Nothing found: the table goes back to
// its first record and the result is false. A field the table does not have, or a
// closed table, raises the table store's error.
bool FN_Locate(TClientDataSet* Table, const std::string& FieldName, const std::string& Value, bool Exact);

// ---- Localized strings ------------------------------------------------------------

// One row of the string table: the form it belongs to (empty for the rows shared by the
// menu and every dialog), the key within the form, the text.
struct TResourceStringRow {
  std::string NM_FORM;
  std::string NM_COMPONENTE;
  std::string TX_REFERENTE;
};

// The string table in memory: its rows in table order plus one spare row at the end
// that stays empty and that lookups never visit. Finding a text costs the same whatever
// the table's size: an index by form name and key (each compared without regard to
// letter case by the user's locale) remembers the last row of each pair. Names made of
// printable ASCII characters, as component and form names are, are indexed with the
// letters a to z folded where the locale compares them so (most locales); other names,
// and every name in the other locales, by the locale's collation keys. The index is made
// again when rows change or the user's locale does.
class TResourceStrings {
public:
  int Length() const { return static_cast<int>(fRows.size()); }
  // New rows are empty; rows beyond the new length go.
  void SetLength(int length);
  const TResourceStringRow& Row(int index) const { return fRows.at(static_cast<size_t>(index)); }
  void SetRow(int index, TResourceStringRow row);
  void Clear();
  // Makes the index now (the rows are read in once; lookups then only look).
  void Reindex() const;
  // The text of the last row (before the spare one) of that form name and key; empty
  // when there is none. An empty form name matches only rows without one.
  std::string Find(const std::string& formName, const std::string& key) const;

private:
  using TIndex = std::unordered_map<std::string, int>;
  static bool Plain(const std::string& formName, const std::string& key);
  static std::string CollationKey(const std::string& formName, const std::string& key);
  static int Lookup(const TIndex& index, const std::string& key);
  void IndexAllByCollation() const;
  // The plain rows' index: open addressing over row numbers, hashed and compared by
  // the names with the letters a to z folded (nothing is copied).
  size_t PlainSlot(const std::string& formName, const std::string& key) const;
  void AddPlain(int row) const;
  int FindPlain(const std::string& formName, const std::string& key) const;

  std::vector<TResourceStringRow> fRows;
  // Rows of plain names in the plain index (only while fFoldPlain), the others by
  // CollationKey.
  mutable std::vector<int> fPlainSlots;  // row numbers, -1 for a free slot
  mutable size_t fPlainCount = 0;
  mutable TIndex fCollationIndex;
  // Every row by CollationKey, made when a name that is not plain is looked up.
  mutable TIndex fAllByCollation;
  mutable bool fAllIndexed = false;
  mutable bool fFoldPlain = false;
  mutable bool fIndexed = false;
  mutable std::string fIndexLocale;
};

// Rebuilt from the string table file each time the resource holder form is created;
// emptied when the package unloads.
extern TResourceStrings v_Resource_Strings;

// The text of form name and key: the last matching row wins; empty when none matches
// (or the row's text is empty). Nothing is trimmed.
std::string FN_Get_Component_StringResource(const std::string& FormName, const std::string& Key);

// Applies the string table to a form, by its Name: each owned component's caption; its
// hint (emptied when it has no row), and the items of a TRadioGroup, only where the
// component has a caption row; the column titles of a TDBGrid without a caption row
// (a row beyond the grid's last column is passed over); last, the form's own caption,
// emptied when it has no row.
void PR_International(TCustomForm* Form);

// ---- Freeing forms ------------------------------------------------------------------

// Frees the object a variable holds and empties the variable (first, so it never names
// an object being destroyed). True when there was nothing to free or it was freed; a
// failure while freeing is swallowed and gives false. A failure of the session that
// drives the widgetset (a test or a script) is passed on.
template <class T>
bool FN_Destroi_Objeto(T*& Variable) {
  static_assert(std::is_base_of_v<TObject, T>, "FN_Destroi_Objeto frees platform objects");
  T* object = Variable;
  if (object == nullptr) return true;
  Variable = nullptr;
  try {
    FreeAndNil(object);
  } catch (const ESessionError&) {
    throw;
  } catch (...) {
    return false;
  }
  return true;
}

// Asks a question in the package's message box: true when the user confirmed it (OK or
// Enter), false for Cancel, Esc or closing the box. The message always shows; the
// caption replaces the box's own title when it is not empty. The box exists only
// during the call (in F_ZORV_Msg).
bool FN_Confirma(const std::string& Caption, const std::string& Message);

// ---- Criteria controls ----------------------------------------------------------------

// Whether a criteria control counts as filled (a chosen combo box or radio group item, a
// text edit or lookup drop-down whose trimmed text is not empty, a masked edit whose text
// is not its mask's empty text; any other control is not). The box, when given, is
// ticked exactly when it is. Either may be null.
bool FN_Ativa_CKB(TCheckBox* Box, TComponent* Control);
// The change of a criteria control: every check box of a shown form with the control's
// Tag (past the form's first component) follows whether the control is filled.
void PR_Ativa_CKB_Auto(TCustomForm* Form, TComponent* Control);
// The click of a check box: when it is unticked on a shown form, the components with
// its nonzero Tag (past the form's first one) are cleared: a combo box goes to its item
// "E" when its second item is that text, else to its first item; edits and masked
// edits are emptied; check boxes unticked; radio groups lose their choice; a lookup
// drop-down gets the key 0, the empty text or no value, by its list's key field.
// EInvalidCast when Box is not a check box.
void PR_Limpa_Componentes(TCustomForm* Form, TObject* Box);

// ---- General routines -----------------------------------------------------------------

// The value of its condition; both values are worked out by the caller.
template <class T>
T IIF(bool Condition, const T& IfTrue, const T& IfFalse) {
  return Condition ? IfTrue : IfFalse;
}
inline std::string IIF(bool Condition, const std::string& IfTrue, const std::string& IfFalse) {
  return Condition ? IfTrue : IfFalse;
}

// The text without blanks and control characters at its ends, padded with Fill repeated
// once for each character it lacks to reach Length: on the right when TextLeft, else on
// the left. A text as long as Length or longer comes back trimmed, not padded nor cut.
std::string FN_Prepara_String(const std::string& Text, const std::string& Fill, int Length, bool TextLeft);

// The lines of a message joined by line breaks (CR LF), the empty ones left out: a text
// whose string-table row is missing leaves no blank line in the message.
std::string FN_Junta_Linhas(const std::vector<std::string>& Lines);

// Variant type codes FN_Ler_Registry reads.
constexpr uint16_t varInteger = 3;
constexpr uint16_t varCurrency = 6;
constexpr uint16_t varDate = 7;
constexpr uint16_t varBoolean = 11;
constexpr uint16_t varString = 256;

// One registry value by its type code: an integer (3), currency (6), date (7), Boolean
// (11: the text value is TRUE, letter case aside) or text (256); any other code gives an
// unassigned value. The key is created when missing. Registry failures reach the caller.
Variant FN_Ler_Registry(uint32_t RootKey, const std::string& KeyPath, const std::string& ValueName, uint16_t TypeCode);

// Creates a form of the class owned by the application's main form, stored in the
// variable before its construction runs (emptied again when construction fails, and
// the failure passed on). A form of the normal style is shown modally and freed
// through its variable afterwards; a form of any other style is shown without
// modality and stays in the variable.
void PR_Exibe_Child_Form(TClass FormClass, const std::function<void(TCustomForm*)>& Store);
template <class T>
void PR_Exibe_Child(T*& Variable, TClass FormClass) {
  PR_Exibe_Child_Form(FormClass, [&Variable](TCustomForm* form) { Variable = dynamic_cast<T*>(form); });
}

// A command item of the IDE's main menu: named, captioned and hinted from the string
// table's empty-form rows (name + ".Caption", name + ".Hint"), with its shortcut and
// click handler, added last under the top-level item third from the end; its shortcut
// bound to it through the IDE's key-binding services (when they are given); its image
// copied from il_Menu of the resource holder form (when that form exists).
void PR_Create_MI(const IPtr<IOTAKeyBindingServices>& Services, TMenuItem*& Variable, const std::string& Name,
                  uint16_t ShortCut, const TNotifyEvent& OnClick, TMainMenu* MainMenu, int ImageIndex);
// The same without shortcut and key binding.
void PR_Create_MI_Short_Cut(TMenuItem*& Variable, const std::string& Name, TMainMenu* MainMenu,
                            const TNotifyEvent& OnClick, int ImageIndex);

#include "package/shared/U_ZORV_Func.h"

#include <memory>

#include "db/client_dataset.h"
#include "db/dbctrls.h"
#include "db/dbgrids.h"
#include "package/shared/U_ZORV_Msg.h"
#include "package/shared/U_ZORV_Resource.h"
#include "package/shared/package_units.h"
#include "rtl/paths.h"
#include "rtl/registry.h"
#include "rtl/strings.h"
#include "rtl/text.h"
#include "rtl/typinfo.h"
#include "toolsapi/toolsapi.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/mask.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

std::string v_Diretorio_Package;
TResourceStrings v_Resource_Strings;

// ---- Package directory ------------------------------------------------------------

TStringList* FN_Chaves_Registry(uint32_t RootKey, const std::string& KeyPath) {
  std::unique_ptr<TStringList> names(new TStringList());
  std::unique_ptr<TRegistry> registry(new TRegistry());
  registry->SetRootKey(RootKey);
  if (registry->OpenKey(KeyPath, true)) registry->GetValueNames(names.get());
  return names.release();
}

// A plain suffix test: no separator is needed before the tail, so a registered
// ...\OLDZORVIDEx_1.bpl matches as well. The scan goes to the end; the last match wins.
std::string FN_Diretorio_Package(const std::string& PackageName) {
  std::unique_ptr<TStringList> names(
      FN_Chaves_Registry(HKEY_CURRENT_USER, "\\Software\\Borland\\Delphi\\6.0\\Known Packages"));
  const size_t length = Utf8Length(PackageName);
  const std::string wanted = UpperCase(PackageName);
  std::string result;
  for (int i = 0; i < names->Count(); ++i) {
    const std::string name = names->Strings(i);
    const size_t nameLength = Utf8Length(name);
    const std::string tail = nameLength <= length ? name : Utf8Copy(name, nameLength - length, length);
    if (UpperCase(tail) == wanted) result = name;
  }
  return result;
}

// ---- Opening and searching tables -------------------------------------------------

std::string FN_Abre_DataSet(TClientDataSet* Table, const std::string& FileName) {
  if (!FileExists(v_Diretorio_Package + PathDelim + FileName)) return "";
  std::string failure;
  try {
    if (Table == nullptr) throw EInvalidOperation("No table to open");
    Table->SetActive(false);
    Table->SetFileName(v_Diretorio_Package + PathDelim + FileName);
    Table->SetActive(true);
    return "";
  } catch (const Exception& e) {
    failure = e.Message();
  } catch (const ESessionError&) {
    throw;  // the driving session's own failure, not the table's
  } catch (const std::exception& e) {
    failure = e.what();
  }
  return failure + "\r\nDirectory: " + v_Diretorio_Package + "\r\nFile: " + FileName;
}

void PR_Abre_DataSet(TClientDataSet* Table, const std::string& FileName) {
  const std::string failure = FN_Abre_DataSet(Table, FileName);
  if (!failure.empty()) ShowMessage(failure);
}

bool FN_Locate(TClientDataSet* Table, const std::string& FieldName, const std::string& Value, bool Exact) {
  bool found = false;
  const std::string wanted = UpperCase(Value);
  Table->DisableControls();
  TBookmark first;
  try {
    Table->First();
    first = Table->GetBookmark();
    while (!found && !Table->Eof()) {
      const std::string text = UpperCase(Table->FieldByName(FieldName)->Text());
      found = Exact ? text == wanted : !wanted.empty() && text.find(wanted) != std::string::npos;
      if (!found) Table->Next();
    }
  } catch (...) {
    // The failure goes on to the caller, but the controls are not left frozen.
    Table->EnableControls();
    throw;
  }
  Table->EnableControls();
  if (!found) Table->GotoBookmark(first);
  Table->FreeBookmark(first);
  return found;
}

// ---- Localized strings ------------------------------------------------------------

void TResourceStrings::SetLength(int length) {
  fRows.resize(static_cast<size_t>(std::max(0, length)));
  fIndexed = false;
}

void TResourceStrings::SetRow(int index, TResourceStringRow row) {
  fRows.at(static_cast<size_t>(index)) = std::move(row);
  fIndexed = false;
}

void TResourceStrings::Clear() {
  fRows.clear();
  fPlainSlots.clear();
  fPlainCount = 0;
  fCollationIndex.clear();
  fAllByCollation.clear();
  fAllIndexed = false;
  fIndexed = false;
}

bool TResourceStrings::Plain(const std::string& formName, const std::string& key) {
  return IsPrintableAscii(formName) && IsPrintableAscii(key);
}

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// FNV-1a over the folded names, a 0 between them (printable ASCII has none).
uint64_t PlainHash(const std::string& formName, const std::string& key) {
  uint64_t hash = 1469598103934665603ull;
  auto add = [&hash](char c) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  };
  for (char c : formName) add(FoldAscii(c));
  add('\0');
  for (char c : key) add(FoldAscii(c));
  return hash ^ (hash >> 29);
}

bool SameFolded(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

}  // namespace

// The first slot, from the names' own, that is free or holds a row of the same names.
size_t TResourceStrings::PlainSlot(const std::string& formName, const std::string& key) const {
  const size_t mask = fPlainSlots.size() - 1;
  for (size_t slot = PlainHash(formName, key) & mask;; slot = (slot + 1) & mask) {
    const int row = fPlainSlots[slot];
    if (row < 0) return slot;
    const TResourceStringRow& held = fRows[static_cast<size_t>(row)];
    if (SameFolded(held.NM_COMPONENTE, key) && SameFolded(held.NM_FORM, formName)) return slot;
  }
}

void TResourceStrings::AddPlain(int row) const {
  const TResourceStringRow& added = fRows[static_cast<size_t>(row)];
  int& slot = fPlainSlots[PlainSlot(added.NM_FORM, added.NM_COMPONENTE)];
  if (slot < 0) ++fPlainCount;
  slot = row;
}

int TResourceStrings::FindPlain(const std::string& formName, const std::string& key) const {
  if (fPlainCount == 0) return -1;
  return fPlainSlots[PlainSlot(formName, key)];
}

// The locale's comparison key of each name: equal keys exactly when the names are the
// same without regard to letter case. An empty form name keeps a key of its own, so it
// matches only rows without one (the locale's comparison may hold some non-empty names,
// made of characters it ignores, for the same as an empty one). A collation key has no
// character 0 but its last, which keeps the two apart.
std::string TResourceStrings::CollationKey(const std::string& formName, const std::string& key) {
  return (formName.empty() ? std::string(1, '\0') : AnsiSameTextKey(formName) + '\0') + AnsiSameTextKey(key);
}

int TResourceStrings::Lookup(const TIndex& index, const std::string& key) {
  auto it = index.find(key);
  return it == index.end() ? -1 : it->second;
}

void TResourceStrings::Reindex() const {
  fPlainSlots.clear();
  fPlainCount = 0;
  fCollationIndex.clear();
  fAllByCollation.clear();
  fAllIndexed = false;
  fIndexLocale = UserLocaleName();
  fFoldPlain = AnsiSameTextIsSameTextForAscii();
  // Later rows overwrite earlier ones: the last match wins. The spare row is left out.
  const int last = Length() - 1;
  // At most half the slots in use, so a search ends at a free slot soon.
  size_t slots = 16;
  while (fFoldPlain && slots < 2 * static_cast<size_t>(std::max(0, last))) slots *= 2;
  fPlainSlots.assign(slots, -1);
  for (int i = 0; i < last; ++i) {
    const TResourceStringRow& row = fRows[static_cast<size_t>(i)];
    if (fFoldPlain && Plain(row.NM_FORM, row.NM_COMPONENTE))
      AddPlain(i);
    else
      fCollationIndex[CollationKey(row.NM_FORM, row.NM_COMPONENTE)] = i;
  }
  fIndexed = true;
}

void TResourceStrings::IndexAllByCollation() const {
  fAllByCollation.reserve(fPlainCount + fCollationIndex.size());
  for (int i = 0; i < Length() - 1; ++i) {
    const TResourceStringRow& row = fRows[static_cast<size_t>(i)];
    fAllByCollation[CollationKey(row.NM_FORM, row.NM_COMPONENTE)] = i;
  }
  fAllIndexed = true;
}

// Plain names find plain rows by their folded key and the other rows by their collation
// key; the later of the two rows wins. Other names are looked up among all the rows by
// their collation keys.
std::string TResourceStrings::Find(const std::string& formName, const std::string& key) const {
  if (Length() < 2) return "";
  if (!fIndexed || fIndexLocale != UserLocaleName()) Reindex();
  int row = -1;
  if (!fFoldPlain) {
    row = Lookup(fCollationIndex, CollationKey(formName, key));
  } else if (Plain(formName, key)) {
    row = FindPlain(formName, key);
    if (!fCollationIndex.empty()) row = std::max(row, Lookup(fCollationIndex, CollationKey(formName, key)));
  } else {
    if (!fAllIndexed) IndexAllByCollation();
    row = Lookup(fAllByCollation, CollationKey(formName, key));
  }
  return row < 0 ? std::string() : fRows[static_cast<size_t>(row)].TX_REFERENTE;
}

std::string FN_Get_Component_StringResource(const std::string& FormName, const std::string& Key) {
  return v_Resource_Strings.Find(FormName, Key);
}

namespace {

// The indexed items of a list key (rg_Tipo.Items.0, .1 ...) up to the first index
// without a text; each text found goes to apply with its index.
void ForEachIndexedRow(const std::string& formName, const std::string& prefix,
                       const std::function<void(int, const std::string&)>& apply) {
  for (int i = 0;; ++i) {
    const std::string text = FN_Get_Component_StringResource(formName, prefix + IntToStr(i));
    if (text.empty()) return;
    apply(i, text);
  }
}

void LocalizeComponent(const std::string& formName, TComponent* component) {
  const std::string& name = component->Name();
  std::string text = FN_Get_Component_StringResource(formName, name + ".Caption");
  if (!text.empty()) {
    if (GetPropInfo(component, "Caption") != nullptr) SetStrProp(component, "Caption", text);
    text = FN_Get_Component_StringResource(formName, name + ".Hint");
    if (GetPropInfo(component, "Hint") != nullptr) SetStrProp(component, "Hint", text);
    if (SameText(component->ClassName(), "TRadioGroup") && GetPropInfo(component, "Items") != nullptr) {
      if (auto* items = dynamic_cast<TStrings*>(GetObjectProp(component, "Items"))) {
        items->Clear();
        ForEachIndexedRow(formName, name + ".Items.", [items](int, const std::string& item) { items->Add(item); });
      }
    }
  } else if (SameText(component->ClassName(), "TDBGrid") && GetPropInfo(component, "Columns") != nullptr) {
    if (auto* columns = dynamic_cast<TCollection*>(GetObjectProp(component, "Columns"))) {
      ForEachIndexedRow(formName, name + ".Columns.", [columns](int index, const std::string& title) {
        // A row for a column the grid does not have is passed over.
        if (index >= columns->Count()) return;
        if (auto* column = dynamic_cast<TColumn*>(columns->Items(index))) column->Title()->SetCaption(title);
      });
    }
  }
}

}  // namespace

void PR_International(TCustomForm* Form) {
  if (Form == nullptr) return;
  const std::string formName = Form->Name();
  for (int i = 0; i < Form->ComponentCount(); ++i) LocalizeComponent(formName, Form->Components(i));
  Form->SetCaption(FN_Get_Component_StringResource(formName, "Caption"));
}

// ---- Message box -----------------------------------------------------------------------

bool FN_Confirma(const std::string& Caption, const std::string& Message) {
  F_ZORV_Msg = New<TF_ZORV_Msg>(nullptr);
  bool confirmed = false;
  try {
    F_ZORV_Msg->SetQuestion(Caption, Message);
    confirmed = F_ZORV_Msg->ShowModal() == mrOk;
  } catch (...) {
    FN_Destroi_Objeto(F_ZORV_Msg);
    throw;
  }
  FN_Destroi_Objeto(F_ZORV_Msg);
  return confirmed;
}

// ---- Criteria controls ----------------------------------------------------------------

namespace {

bool IsNumericField(const TField* field) {
  switch (field->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftAutoInc: case ftLargeint: case ftFMTBcd:
      return true;
    default:
      return false;
  }
}

// The key value of an empty lookup drop-down: 0 for a numeric key field of its list,
// the empty text for a text one, no value otherwise (a list or field it cannot reach
// included). The drop-down holds its key as text, so the last two are one value here.
void ClearLookup(TDBLookupComboBox* lookup) {
  TDataSet* list = lookup->ListSource() ? lookup->ListSource()->DataSet() : nullptr;
  const TField* key = list ? list->FindField(lookup->KeyField()) : nullptr;
  if (key != nullptr && IsNumericField(key)) lookup->SetKeyValue("0");
  else lookup->SetKeyValue("");
}

// A combo box goes to "E" when that is its second item, else to its first item; one
// without items to none.
void ClearCombo(TComboBox* combo) {
  const TStrings* items = combo->Items();
  if (items->Count() >= 2 && items->Strings(1) == "E") combo->SetItemIndex(1);
  else combo->SetItemIndex(items->Count() > 0 ? 0 : -1);
}

void ClearCriterion(TComponent* component) {
  if (auto* combo = dynamic_cast<TComboBox*>(component)) ClearCombo(combo);
  if (auto* edit = dynamic_cast<TEdit*>(component)) edit->SetText("");
  if (auto* box = dynamic_cast<TCheckBox*>(component)) box->SetChecked(false);
  if (auto* group = dynamic_cast<TCustomRadioGroup*>(component)) group->SetItemIndex(-1);
  if (auto* masked = dynamic_cast<TMaskEdit*>(component)) masked->SetText("");
  if (auto* lookup = dynamic_cast<TDBLookupComboBox*>(component)) ClearLookup(lookup);
}

bool IsShownForm(const TCustomForm* form) { return form != nullptr && form->Visible(); }

}  // namespace

bool FN_Ativa_CKB(TCheckBox* Box, TComponent* Control) {
  bool filled = false;
  if (Control != nullptr) {
    if (auto* combo = dynamic_cast<TComboBox*>(Control)) filled = combo->ItemIndex() != -1;
    else if (auto* group = dynamic_cast<TCustomRadioGroup*>(Control)) filled = group->ItemIndex() != -1;
    else if (auto* edit = dynamic_cast<TEdit*>(Control)) filled = !Trim(edit->Text()).empty();
    else if (auto* lookup = dynamic_cast<TDBLookupComboBox*>(Control)) filled = !Trim(lookup->DisplayText()).empty();
    else if (auto* masked = dynamic_cast<TMaskEdit*>(Control))
      filled = masked->Text() != FormatMaskText(masked->EditMask(), "");
  }
  if (Box != nullptr) Box->SetChecked(filled);
  return filled;
}

void PR_Ativa_CKB_Auto(TCustomForm* Form, TComponent* Control) {
  if (!IsShownForm(Form) || Control == nullptr) return;
  for (int i = 1; i < Form->ComponentCount(); ++i) {
    auto* box = dynamic_cast<TCheckBox*>(Form->Components(i));
    if (box != nullptr && box->Tag() == Control->Tag()) FN_Ativa_CKB(box, Control);
  }
}

void PR_Limpa_Componentes(TCustomForm* Form, TObject* Box) {
  if (!IsShownForm(Form) || Box == nullptr) return;
  TCheckBox* clicked = As<TCheckBox>(Box);
  if (clicked->Checked() || clicked->Tag() == 0) return;
  for (int i = 1; i < Form->ComponentCount(); ++i) {
    TComponent* component = Form->Components(i);
    if (component != clicked && component->Tag() == clicked->Tag()) ClearCriterion(component);
  }
}

// ---- General routines -----------------------------------------------------------------

std::string FN_Junta_Linhas(const std::vector<std::string>& Lines) {
  std::string text;
  for (const std::string& line : Lines)
    if (!line.empty()) text += (text.empty() ? "" : "\r\n") + line;
  return text;
}

std::string FN_Prepara_String(const std::string& Text, const std::string& Fill, int Length, bool TextLeft) {
  const std::string text = Trim(Text);
  const int missing = Length - static_cast<int>(Utf8Length(text));
  std::string padding;
  for (int i = 0; i < missing; ++i) padding += Fill;
  return TextLeft ? text + padding : padding + text;
}

Variant FN_Ler_Registry(uint32_t RootKey, const std::string& KeyPath, const std::string& ValueName, uint16_t TypeCode) {
  std::unique_ptr<TRegistry> registry(new TRegistry());
  registry->SetRootKey(RootKey);
  registry->OpenKey(KeyPath, true);
  switch (TypeCode) {
    case varInteger: return Variant(static_cast<int>(registry->ReadInteger(ValueName)));
    case varCurrency: return Variant::FromCurrency(registry->ReadCurrency(ValueName));
    case varDate: return Variant::FromDate(registry->ReadDate(ValueName));
    case varBoolean: return Variant(AnsiSameText(registry->ReadString(ValueName), "TRUE"));
    case varString: return Variant(registry->ReadString(ValueName));
    default: return Variant();
  }
}

void PR_Exibe_Child_Form(TClass FormClass, const std::function<void(TCustomForm*)>& Store) {
  Store(nullptr);
  if (FormClass == nullptr || !FormClass->InheritsFrom(TCustomForm::StaticClass()))
    throw EInvalidOperation("PR_Exibe_Child needs a form class");
  TCustomForm* form = nullptr;
  try {
    TObject* made = FormClass->Create(Application->MainForm(), [&](TObject* object) {
      form = dynamic_cast<TCustomForm*>(object);
      Store(form);
    });
    form = dynamic_cast<TCustomForm*>(made);
  } catch (...) {
    Store(nullptr);
    throw;
  }
  if (form->FormStyle() == fsNormal) {
    try {
      form->ShowModal();
    } catch (...) {
      Store(nullptr);
      FN_Destroi_Objeto(form);
      throw;
    }
    Store(nullptr);
    FN_Destroi_Objeto(form);
  } else {
    form->Show();
  }
}

namespace {

// The menu item steps PR_Create_MI and PR_Create_MI_Short_Cut share: created into the
// variable, named, localized, given its handler, added under the third top-level item
// from the end and given its image.
TMenuItem* CreateCommandItem(TMenuItem*& Variable, const std::string& Name, TMainMenu* MainMenu,
                             const TNotifyEvent& OnClick, int ImageIndex) {
  if (MainMenu == nullptr) throw EInvalidOperation("No main menu to add " + Name + " to");
  Variable = new TMenuItem(MainMenu);
  TMenuItem* item = Variable;
  item->SetName(Name);
  item->SetCaption(FN_Get_Component_StringResource("", Name + ".Caption"));
  item->SetHint(FN_Get_Component_StringResource("", Name + ".Hint"));
  item->OnClick = OnClick;
  MainMenu->Items()->Items(MainMenu->Items()->Count() - 3)->Add(item);
  if (F_ZORV_Resource != nullptr && ImageIndex != -1) {
    TBitmap image;
    if (F_ZORV_Resource->il_Menu->GetBitmap(ImageIndex, &image)) item->SetBitmap(&image);
  }
  return item;
}

}  // namespace

void PR_Create_MI(const IPtr<IOTAKeyBindingServices>& Services, TMenuItem*& Variable, const std::string& Name,
                  uint16_t ShortCut, const TNotifyEvent& OnClick, TMainMenu* MainMenu, int ImageIndex) {
  TMenuItem* item = CreateCommandItem(Variable, Name, MainMenu, OnClick, ImageIndex);
  item->SetShortCut(ShortCut);
  if (Services) Services->AddKeyBinding({ShortCut}, TKeyBindingProc(), nullptr, 7, "", Name);
}

void PR_Create_MI_Short_Cut(TMenuItem*& Variable, const std::string& Name, TMainMenu* MainMenu,
                            const TNotifyEvent& OnClick, int ImageIndex) {
  CreateCommandItem(Variable, Name, MainMenu, OnClick, ImageIndex);
}

namespace {

void EndStep() {
  v_Resource_Strings.Clear();
  v_Diretorio_Package.clear();
}

[[maybe_unused]] const bool joined = JoinPackageUnit("U_ZORV_Func", nullptr, &EndStep);

}  // namespace

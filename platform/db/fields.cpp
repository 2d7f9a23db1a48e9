// Field objects: values of the current record converted as the platform converts them.
#include "db/fields.h"
#include "db/dataset.h"

#include <algorithm>
#include <cmath>

#include "rtl/text.h"
#include "db/db_values.h"

using zdb::TTableData;

namespace {

// Strips spaces and tabs only; line breaks stay. Text of nothing but blanks comes back empty,
// which the setters for non-text fields turn into null.
std::string TrimBlanks(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// Takes the listed words in either letter case, blanks around them ignored: " yes " is true. Other
// text gives no value, not false, so that the caller can raise an error.
std::optional<bool> ParseBoolean(const std::string& text) {
  std::string t = TrimBlanks(text);
  for (const char* yes : {"True", "T", "Yes", "Y", "1"})
    if (SameText(t, yes)) return true;
  for (const char* no : {"False", "F", "No", "N", "0"})
    if (SameText(t, no)) return false;
  return std::nullopt;
}

// Accepts ',' as the decimal point too, as users of a comma locale type it.
std::optional<double> ParseNumber(const std::string& text) {
  std::string t = TrimBlanks(text);
  // The text is tried as it stands first, then with commas turned into points: "3,5" gives 3.5. A
  // comma is not a thousands separator here, so "1,234" gives 1.234.
  if (auto v = zdb::ParseFloat(t)) return v;
  std::replace(t.begin(), t.end(), ',', '.');
  return zdb::ParseFloat(t);
}

}  // namespace

// ---- TField ------------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TField) {
  b.Property("DisplayLabel", &TField::StoredDisplayLabel, &TField::SetDisplayLabel, std::string());
  // 0 stands for no width set; DisplayWidth() then works one out.
  b.Property("DisplayWidth", &TField::StoredDisplayWidth, &TField::SetDisplayWidth, 0);
  b.Enum("FieldKind", &TField::FieldKind, &TField::SetFieldKind,
         {"fkData", "fkCalculated", "fkLookup", "fkInternalCalc", "fkAggregate"}, fkData);
  b.Property("FieldName", &TField::FieldName, &TField::SetFieldName, std::string());
  b.Property("Calculated", &TField::Calculated, &TField::SetCalculated, false);
  b.Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly, false);
  b.Property("Required", &TField::Required, &TField::SetRequired, false);
  b.Property("Visible", &TField::Visible, &TField::SetVisible, true);
  b.Event("OnChange", &TField::OnChange);
  b.Event("OnValidate", &TField::OnValidate);
}

TField::TField(TComponent* owner) : TComponent(owner) {}

TField::TField(TComponent* owner, TFieldType type, int size) : TComponent(owner), fDataType(type), fSize(size) {}

// Takes the field out of its dataset's list, which holds plain pointers and would otherwise keep a
// dangling one.
TField::~TField() { SetDataSet(nullptr); }

// Leaves the old dataset before joining the new one, and keeps fDataSet and the dataset's field
// list in step; Index and SetIndex count on finding the field in that list.
void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == fDataSet) return;
  // Only a move to another dataset is refused while the old one is open. Detaching with null
  // passes, which the destructor needs.
  if (fDataSet != nullptr && fDataSet->Active() && !fDynamic && !fDataSet->Destroying() &&
      !HasState(csDestroying) && dataSet != nullptr)
    DatabaseError("Cannot perform this operation on an open dataset", fDataSet);
  if (fDataSet != nullptr) {
    auto& list = fDataSet->fFields.fList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    TDataSet* old = fDataSet;
    fDataSet = nullptr;
    // The column index belonged to the old dataset's table. A negative one makes HasValue report
    // no value and an ordinary write fail in BeginWrite.
    fColumn = -1;
    // Sent once the field is off the list and has no dataset, so listeners that rebuild their
    // layout no longer meet it.
    old->DataEvent(deLayoutChange);
  }
  if (dataSet != nullptr) {
    if (dataSet->Active() && !fDynamic) DatabaseError("Cannot perform this operation on an open dataset", dataSet);
    fDataSet = dataSet;
    dataSet->fFields.fList.push_back(this);
  }
}

void TField::SetFieldName(const std::string& name) {
  if (name == fFieldName) return;
  if (fDataSet != nullptr && fDataSet->Active() && !fDynamic)
    DatabaseError("Cannot perform this operation on an open dataset", fDataSet);
  fFieldName = name;
}

void TField::SetFieldKind(TFieldKind kind) {
  if (kind == fFieldKind) return;
  // Stricter than the name and the size: a field marked fDynamic cannot change its kind on an open
  // dataset either.
  if (fDataSet != nullptr && fDataSet->Active())
    DatabaseError("Cannot perform this operation on an open dataset", fDataSet);
  fFieldKind = kind;
}

void TField::SetSize(int size) {
  if (size == fSize) return;
  if (fDataSet != nullptr && fDataSet->Active() && !fDynamic)
    DatabaseError("Cannot perform this operation on an open dataset", fDataSet);
  // Zero is accepted; for a string field it means that text is not cut.
  if (size < 0) DatabaseError("Invalid field size");
  fSize = size;
}

// A width set by hand comes first, then the size of a text field, then 10. A string field of size
// 20 is 20 wide, an integer field 10.
int TField::DisplayWidth() const {
  if (fDisplayWidth > 0) return fDisplayWidth;
  if (CellKindOf(fDataType) == TCellKind::Text && fSize > 0) return fSize;
  return 10;
}

void TField::SetVisible(bool value) {
  if (value == fVisible) return;
  fVisible = value;
  // Grids without declared columns show the visible fields, so they must count their columns
  // again.
  if (fDataSet != nullptr) fDataSet->DataEvent(deLayoutChange);
}

int TField::Index() const {
  if (fDataSet == nullptr) return -1;
  const auto& list = fDataSet->fFields.fList;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

// The index is the place in the finished list: with A, B, C, moving A to 2 gives B, C, A. Values
// out of range go to the nearest end. The upper bound, size - 1, is also the list's length after
// the erase, so the insert stays within it.
void TField::SetIndex(int index) {
  if (fDataSet == nullptr) return;
  auto& list = fDataSet->fFields.fList;
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  list.erase(std::find(list.begin(), list.end(), this));
  list.insert(list.begin() + index, this);
  fDataSet->DataEvent(deLayoutChange);
}

void TField::SetParentComponent(TComponent* parent) {
  // A parent that is not a dataset, null included, is ignored and leaves the field where it is.
  if (auto* dataSet = dynamic_cast<TDataSet*>(parent)) SetDataSet(dataSet);
}

TComponent* TField::GetParentComponent() const { return fDataSet; }

const TTableData* TField::Table() const { return fDataSet ? &fDataSet->fTable : nullptr; }
TTableData* TField::MutableTable() const { return fDataSet ? &fDataSet->fTable : nullptr; }

// The gate for the reading methods: false for a field without dataset or column, for a dataset
// with no active record, and for a null cell. slot may be used only after true. IsNull is the
// plain opposite, so an unbound field counts as null too.
bool TField::HasValue(uint32_t& slot) const {
  if (fDataSet == nullptr || fColumn < 0) return false;
  if (!fDataSet->ActiveSlot(slot)) return false;
  return !fDataSet->fTable.IsNull(slot, fColumn);
}

bool TField::IsNull() const {
  uint32_t slot;
  return !HasValue(slot);
}

bool TField::CanModify() const {
  if (fReadOnly || fDataSet == nullptr) return false;
  // A calculated field can be written only while the dataset computes its calculated fields, and
  // other fields are refused in that state by BeginWrite.
  if (fFieldKind == fkCalculated) return fDataSet->State() == dsCalcFields;
  return fDataSet->CanModify();
}

// Checks that a write is allowed now and returns the slot it goes to: fCalcSlot while calculated
// fields are computed, fEditSlot during an edit or insert. Anything else raises an error before
// the table is touched. The calculating state is tested first because the later checks would
// refuse a calculated field.
uint32_t TField::BeginWrite() {
  TDataSet* ds = fDataSet;
  if (ds == nullptr) DatabaseError("Field '" + DisplayName() + "' has no dataset");
  if (ds->fState == dsCalcFields) {
    if (fFieldKind != fkCalculated) DatabaseError("Field '" + DisplayName() + "' cannot be modified", ds);
    return ds->fCalcSlot;
  }
  if (ds->fState == dsInactive) DatabaseError("Cannot perform this operation on a closed dataset", ds);
  if (ds->fState != dsEdit && ds->fState != dsInsert) DatabaseError("Dataset not in edit or insert mode", ds);
  if (fReadOnly || fFieldKind == fkCalculated) DatabaseError("Field '" + DisplayName() + "' cannot be modified", ds);
  if (fColumn < 0) DatabaseError("Field '" + DisplayName() + "' is not bound", ds);
  return ds->fEditSlot;
}

// A result stored during calculation is not a change made to the record, so FieldChanged is left
// out then.
void TField::EndWrite() {
  if (fDataSet->fState != dsCalcFields) fDataSet->FieldChanged(this);
}

// The Store methods wrap one table write between BeginWrite and EndWrite. An error in either of
// the first two steps skips EndWrite, so no change is reported. The numeric ones do no conversion
// or range check; the SetAs methods must have done it, and must choose the one that fits the cell
// kind.
void TField::StoreInteger(int64_t value) {
  uint32_t slot = BeginWrite();
  fDataSet->fTable.SetInteger(slot, fColumn, value);
  EndWrite();
}

void TField::StoreFloat(double value) {
  uint32_t slot = BeginWrite();
  fDataSet->fTable.SetFloat(slot, fColumn, value);
  EndWrite();
}

void TField::StoreBoolean(bool value) {
  uint32_t slot = BeginWrite();
  fDataSet->fTable.SetBoolean(slot, fColumn, value);
  EndWrite();
}

void TField::StoreText(const std::string& value) {
  uint32_t slot = BeginWrite();
  // A field declared wider than its table's column still stores what the column holds, so
  // the file says what its WIDTH allows.
  zdb::TTableData& table = fDataSet->fTable;
  table.SetText(slot, fColumn, zdb::TextForColumn(table.Column(fColumn), value));
  EndWrite();
}

void TField::StoreNull() {
  uint32_t slot = BeginWrite();
  fDataSet->fTable.SetNull(slot, fColumn);
  EndWrite();
}

void TField::Clear() { StoreNull(); }

void TField::FocusControl() {
  // The field knows no controls; the request goes out as a dataset event that carries the field.
  if (fDataSet != nullptr) fDataSet->DataEvent(deFocusControl, this);
}

// Quotes the stored value, so it suits the reading methods; the setters build their own message
// from the new value. It must not return: callers go on to dereference the optional they have just
// found empty.
void TField::ConvertError(const std::string& typeName) const {
  throw EConvertError("'" + AsString() + "' is not a valid " + typeName + " value");
}

// Both bounds are allowed values.
void TField::CheckRange(int64_t value, int64_t low, int64_t high) const {
  if (value < low || value > high)
    DatabaseError(std::to_string(value) + " is not a valid value for field '" + DisplayName() +
                  "'. The allowed range is " + std::to_string(low) + " to " + std::to_string(high));
}

// Null reads as an empty string, so IsNull is needed to tell it from empty text. Blob cells come
// back as their raw bytes.
std::string TField::AsString() const {
  uint32_t slot;
  if (!HasValue(slot)) return {};
  const TTableData& t = *Table();
  switch (CellKindOf(fDataType)) {
    case TCellKind::Text:
    case TCellKind::Blob: return std::string(t.Text(slot, fColumn));
    case TCellKind::Integer: return std::to_string(t.Integer(slot, fColumn));
    case TCellKind::Float: return zdb::FormatFloat(t.Float(slot, fColumn));
    case TCellKind::Boolean: return t.Boolean(slot, fColumn) ? "True" : "False";
    case TCellKind::DateTime:
      if (fDataType == ftDate) return zdb::FormatDate(t.Float(slot, fColumn));
      if (fDataType == ftTime) return zdb::FormatTime(t.Float(slot, fColumn));
      return zdb::FormatDateTime(t.Float(slot, fColumn));
  }
  return {};
}

// Gives text and blob cells without making a string. The view does not own its bytes, so it should
// be used before the record changes. On false, text is left as it was.
bool TField::StoredText(std::string_view& text) const {
  const TCellKind kind = CellKindOf(fDataType);
  uint32_t slot;
  if ((kind != TCellKind::Text && kind != TCellKind::Blob) || !HasValue(slot)) return false;
  text = Table()->Text(slot, fColumn);
  return true;
}

void TField::SetAsString(const std::string& value) {
  TCellKind kind = CellKindOf(fDataType);
  // Text and blobs are stored untrimmed, and empty text goes in as text. For the other kinds blank
  // input means null.
  if (kind == TCellKind::Text || kind == TCellKind::Blob) return StoreText(value);
  std::string text = TrimBlanks(value);
  if (text.empty()) return StoreNull();
  switch (kind) {
    case TCellKind::Integer: {
      auto parsed = zdb::ParseInt64(text);
      if (!parsed) throw EConvertError("'" + value + "' is not a valid integer value");
      // Goes through SetAsLargeInt, not StoreInteger, so that the range check of TIntegerField
      // applies to typed text.
      return SetAsLargeInt(*parsed);
    }
    case TCellKind::Float: {
      auto parsed = ParseNumber(text);
      if (!parsed) throw EConvertError("'" + value + "' is not a valid floating point value");
      return StoreFloat(*parsed);
    }
    case TCellKind::Boolean: {
      auto parsed = ParseBoolean(text);
      if (!parsed) throw EConvertError("'" + value + "' is not a valid boolean value");
      return StoreBoolean(*parsed);
    }
    case TCellKind::DateTime: {
      auto parsed = zdb::ParseDateTimeText(text);
      if (!parsed) throw EConvertError("'" + value + "' is not a valid date and time");
      return StoreFloat(*parsed);
    }
    default: return;
  }
}

int64_t TField::AsLargeInt() const {
  uint32_t slot;
  if (!HasValue(slot)) return 0;
  const TTableData& t = *Table();
  switch (CellKindOf(fDataType)) {
    case TCellKind::Integer: return t.Integer(slot, fColumn);
    case TCellKind::Boolean: return t.Boolean(slot, fColumn) ? 1 : 0;
    case TCellKind::Float: {
      double v = t.Float(slot, fColumn);
      // The limit lies just below 2^63 (about 9.22e18), so llround cannot overflow. Written as a
      // negation, the test also catches NaN, for which a comparison is false.
      if (!(std::fabs(v) < 9.2e18)) ConvertError("integer");
      // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
      return std::llround(v);
    }
    // Drops the time of day instead of rounding: 45000.75 gives 45000, the same date.
    case TCellKind::DateTime: return static_cast<int64_t>(std::trunc(t.Float(slot, fColumn)));
    default: {
      // Text must be a whole number: "3.7" raises an error here, while a float field holding 3.7
      // gives 4.
      auto parsed = zdb::ParseInt64(TrimBlanks(std::string(t.Text(slot, fColumn))));
      if (!parsed) ConvertError("integer");
      return *parsed;
    }
  }
}

int32_t TField::AsInteger() const {
  int64_t v = AsLargeInt();
  // A value beyond 32 bits, such as 3000000000, raises an error instead of being cut to its low
  // bits.
  if (v < INT32_MIN || v > INT32_MAX) ConvertError("integer");
  return static_cast<int32_t>(v);
}

void TField::SetAsInteger(int32_t value) { SetAsLargeInt(value); }

void TField::SetAsLargeInt(int64_t value) {
  switch (CellKindOf(fDataType)) {
    case TCellKind::Integer: return StoreInteger(value);
    case TCellKind::Float:
    // In a date-time cell the number counts whole days, at midnight.
    case TCellKind::DateTime: return StoreFloat(static_cast<double>(value));
    case TCellKind::Boolean: return StoreBoolean(value != 0);
    // Text kinds go through SetAsString, so that the length limit of string fields and the BCD
    // rules still apply.
    default: return SetAsString(std::to_string(value));
  }
}

double TField::AsFloat() const {
  uint32_t slot;
  if (!HasValue(slot)) return 0;
  const TTableData& t = *Table();
  switch (CellKindOf(fDataType)) {
    case TCellKind::Integer: return static_cast<double>(t.Integer(slot, fColumn));
    case TCellKind::Boolean: return t.Boolean(slot, fColumn) ? 1 : 0;
    case TCellKind::Float:
    case TCellKind::DateTime: return t.Float(slot, fColumn);
    default: {
      // BCD values are written as text by TBCDField and are turned into a double only here, on
      // reading.
      auto parsed = ParseNumber(std::string(t.Text(slot, fColumn)));
      if (!parsed) ConvertError("floating point");
      return *parsed;
    }
  }
}

void TField::SetAsFloat(double value) {
  // Infinities and NaN are refused before the kind is looked at, so none of the branches has to
  // deal with them.
  if (!std::isfinite(value)) throw EConvertError("Invalid floating point value");
  switch (CellKindOf(fDataType)) {
    case TCellKind::Integer:
      if (!(std::fabs(value) < 9.2e18)) throw EConvertError("Invalid floating point value");
      // Rounds first, then lets SetAsLargeInt check the range: 2.5 is stored as 3.
      return SetAsLargeInt(std::llround(value));
    case TCellKind::Float:
    case TCellKind::DateTime: return StoreFloat(value);
    case TCellKind::Boolean: return StoreBoolean(value != 0);
    default: return SetAsString(zdb::FormatFloat(value));
  }
}

bool TField::AsBoolean() const {
  uint32_t slot;
  if (!HasValue(slot)) return false;
  const TTableData& t = *Table();
  switch (CellKindOf(fDataType)) {
    case TCellKind::Boolean: return t.Boolean(slot, fColumn);
    // Any number other than zero is true. Text has to be one of the words ParseBoolean knows,
    // otherwise an error is raised; null is false.
    case TCellKind::Integer: return t.Integer(slot, fColumn) != 0;
    case TCellKind::Float:
    case TCellKind::DateTime: return t.Float(slot, fColumn) != 0;
    default: {
      auto parsed = ParseBoolean(std::string(t.Text(slot, fColumn)));
      if (!parsed) ConvertError("boolean");
      return *parsed;
    }
  }
}

void TField::SetAsBoolean(bool value) {
  switch (CellKindOf(fDataType)) {
    case TCellKind::Boolean: return StoreBoolean(value);
    case TCellKind::Integer: return SetAsLargeInt(value ? 1 : 0);
    case TCellKind::Float: return StoreFloat(value ? 1 : 0);
    // A truth value has no meaning as a date, so this is refused, as is the opposite direction in
    // SetAsDateTime.
    case TCellKind::DateTime: throw EConvertError("Invalid date and time value");
    default: return SetAsString(value ? "True" : "False");
  }
}

double TField::AsDateTime() const {
  uint32_t slot;
  if (!HasValue(slot)) return 0;
  const TTableData& t = *Table();
  switch (CellKindOf(fDataType)) {
    case TCellKind::Float:
    case TCellKind::DateTime: return t.Float(slot, fColumn);
    case TCellKind::Integer: return static_cast<double>(t.Integer(slot, fColumn));
    // ConvertError throws, so control does not run on into the text case.
    case TCellKind::Boolean: ConvertError("date and time");
    default: {
      auto parsed = zdb::ParseDateTimeText(std::string(t.Text(slot, fColumn)));
      if (!parsed) ConvertError("date and time");
      return *parsed;
    }
  }
}

void TField::SetAsDateTime(double value) {
  switch (CellKindOf(fDataType)) {
    case TCellKind::Float:
    case TCellKind::DateTime: return StoreFloat(value);
    // Rounds to the nearest day and does not drop the time: 45000.75 is stored as 45001, while
    // AsLargeInt reads 45000 from a date-time cell of that value.
    case TCellKind::Integer: return SetAsFloat(value);
    case TCellKind::Boolean: throw EConvertError("Invalid boolean value");
    default:
      if (fDataType == ftDate) return SetAsString(zdb::FormatDate(value));
      return SetAsString(zdb::FormatDateTime(value));
  }
}

// Unlike the typed getters, which give 0, false or an empty string, this keeps null apart from
// real values.
Variant TField::Value() const {
  uint32_t slot;
  if (!HasValue(slot)) return Variant::Null();
  switch (CellKindOf(fDataType)) {
    case TCellKind::Integer:
      // Only ftLargeint yields a 64-bit variant; the other integer types are narrowed to int.
      if (fDataType == ftLargeint) return Variant(AsLargeInt());
      return Variant(static_cast<int>(AsLargeInt()));
    case TCellKind::Float: return Variant(AsFloat());
    case TCellKind::Boolean: return Variant(AsBoolean());
    case TCellKind::DateTime: return Variant::FromDate(AsDateTime());
    default: return Variant(AsString());
  }
}

// The variant's type picks the setter, and the setter converts to the field's type: a string "12"
// given to an integer field is parsed and stored as 12. Empty and null variants both clear the
// field.
void TField::SetValue(const Variant& value) {
  switch (value.VarType()) {
    case TVarType::varEmpty:
    case TVarType::varNull: return Clear();
    case TVarType::varBoolean: return SetAsBoolean(value.AsBoolean());
    case TVarType::varInteger:
    case TVarType::varInt64: return SetAsLargeInt(value.AsInt64());
    case TVarType::varDouble:
    case TVarType::varCurrency: return SetAsFloat(value.AsDouble());
    case TVarType::varDate: return SetAsDateTime(value.AsDouble());
    case TVarType::varString: return SetAsString(value.AsString());
  }
}

// ---- Field classes ------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TStringField) {
  b.Property("FixedChar", &TStringField::FixedChar, &TStringField::SetFixedChar, false);
  // The casts turn pointers to members of TField into pointers to members of the class being
  // registered. The default of 20 matches the size that the constructor passes.
  b.Property("Size", static_cast<int (TStringField::*)() const>(&TField::Size), static_cast<void (TStringField::*)(int)>(&TField::SetSize), 20);
}

TStringField::TStringField(TComponent* owner) : TField(owner, ftString, 20) {}

// Cuts text that is too long without an error. Size counts characters, not bytes, and a cut does
// not split a UTF-8 sequence. Text with no more bytes than Size cannot be too long, so it skips
// the count. With Size 3, "abcd" becomes "abc", while two characters of two bytes each, 4 bytes in
// all, are stored whole.
void TStringField::SetAsString(const std::string& value) {
  if (Size() > 0 && value.size() > static_cast<size_t>(Size())) {
    size_t bytes = Utf8PrefixBytes(value, static_cast<size_t>(Size()));
    if (bytes < value.size()) return StoreText(value.substr(0, bytes));
  }
  StoreText(value);
}

RTL_IMPLEMENT_CLASS(TWideStringField) {}
RTL_IMPLEMENT_CLASS(TGuidField) {}

RTL_IMPLEMENT_CLASS(TNumericField) {
  b.Property("DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat, std::string());
}

RTL_IMPLEMENT_CLASS(TIntegerField) {}

// The setters for text, floats, booleans and dates lead here for integer cells, so one check
// covers them. It runs before the write begins, and a value out of range leaves the record as it
// was.
void TIntegerField::SetAsLargeInt(int64_t value) {
  CheckRange(value, fLow, fHigh);
  StoreInteger(value);
}

RTL_IMPLEMENT_CLASS(TSmallintField) {}
RTL_IMPLEMENT_CLASS(TWordField) {}
RTL_IMPLEMENT_CLASS(TAutoIncField) {}
RTL_IMPLEMENT_CLASS(TLargeintField) {}

RTL_IMPLEMENT_CLASS(TFloatField) {
  b.Property("Precision", &TFloatField::Precision, &TFloatField::SetPrecision, 15);
}

RTL_IMPLEMENT_CLASS(TCurrencyField) {}

RTL_IMPLEMENT_CLASS(TBCDField) {
  b.Property("Precision", &TBCDField::Precision, &TBCDField::SetPrecision, 0);
  b.Property("Size", static_cast<int (TBCDField::*)() const>(&TField::Size), static_cast<void (TBCDField::*)(int)>(&TField::SetSize), 4);
}

// The parsed number serves only as a check; what is stored is the text. Digits a double could not
// hold are kept, and so are trailing zeros: "0,10" is stored as "0.10". Blank input means null.
void TBCDField::SetAsString(const std::string& value) {
  std::string text = TrimBlanks(value);
  if (text.empty()) return StoreNull();
  auto parsed = ParseNumber(text);
  if (!parsed) throw EConvertError("'" + value + "' is not a valid BCD value");
  std::replace(text.begin(), text.end(), ',', '.');
  StoreText(text);
}

RTL_IMPLEMENT_CLASS(TFMTBCDField) {}
RTL_IMPLEMENT_CLASS(TBooleanField) {}
RTL_IMPLEMENT_CLASS(TDateTimeField) {}
RTL_IMPLEMENT_CLASS(TDateField) {}
RTL_IMPLEMENT_CLASS(TTimeField) {}
RTL_IMPLEMENT_CLASS(TSQLTimeStampField) {}

RTL_IMPLEMENT_CLASS(TBlobField) {
  b.Property("Size", static_cast<int (TBlobField::*)() const>(&TField::Size), static_cast<void (TBlobField::*)(int)>(&TField::SetSize), 0);
}

RTL_IMPLEMENT_CLASS(TMemoField) {}
RTL_IMPLEMENT_CLASS(TGraphicField) {}

RTL_IMPLEMENT_CLASS(TBytesField) {
  b.Property("Size", static_cast<int (TBytesField::*)() const>(&TField::Size), static_cast<void (TBytesField::*)(int)>(&TField::SetSize), 16);
}

RTL_IMPLEMENT_CLASS(TVarBytesField) {}

// Picks the field class for a data type. Types without a case of their own, such as ftBlob,
// ftVariant and ftUnknown, get the blob field.
TClass DefaultFieldClass(TFieldType type) {
  switch (type) {
    case ftString:
    case ftFixedChar: return TStringField::StaticClass();
    case ftWideString: return TWideStringField::StaticClass();
    case ftGuid: return TGuidField::StaticClass();
    case ftSmallint: return TSmallintField::StaticClass();
    case ftInteger: return TIntegerField::StaticClass();
    case ftWord: return TWordField::StaticClass();
    case ftAutoInc: return TAutoIncField::StaticClass();
    case ftLargeint: return TLargeintField::StaticClass();
    case ftBoolean: return TBooleanField::StaticClass();
    case ftFloat: return TFloatField::StaticClass();
    case ftCurrency: return TCurrencyField::StaticClass();
    case ftBCD: return TBCDField::StaticClass();
    case ftFMTBcd: return TFMTBCDField::StaticClass();
    case ftDate: return TDateField::StaticClass();
    case ftTime: return TTimeField::StaticClass();
    case ftDateTime: return TDateTimeField::StaticClass();
    case ftTimeStamp: return TSQLTimeStampField::StaticClass();
    case ftMemo:
    case ftFmtMemo: return TMemoField::StaticClass();
    case ftGraphic: return TGraphicField::StaticClass();
    case ftBytes: return TBytesField::StaticClass();
    case ftVarBytes: return TVarBytesField::StaticClass();
    default: return TBlobField::StaticClass();
  }
}

// ---- TFields -----------------------------------------------------------------------

TField* TFields::Fields(int index) const {
  // A wrong index raises an error, unlike the searches by name or number below, where FindField
  // and FieldByNumber answer null.
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fList[index];
}

// Goes through the fields in list order, ignoring letter case, and returns the first match.
TField* TFields::FindField(const std::string& name) const {
  for (TField* field : fList)
    if (SameText(field->FieldName(), name)) return field;
  return nullptr;
}

TField* TFields::FieldByName(const std::string& name) const {
  TField* field = FindField(name);
  // For callers that need the field to exist: the error names the missing field, so the result
  // needs no null test.
  if (field == nullptr) DatabaseError("Field '" + name + "' not found", fDataSet);
  return field;
}

// Matches FieldNo, not the place in the list, so the two numbers should not be mixed up.
TField* TFields::FieldByNumber(int number) const {
  for (TField* field : fList)
    if (field->FieldNo() == number) return field;
  return nullptr;
}

// Fields: the typed view of one column of a dataset's current record. Fields are
// components: persistent ones are declared on a form (owned by it, named after the
// dataset and the field) and bound at open; without any, the dataset makes one field per
// column at open and frees them at close.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db_errors.h"
#include "db/db_types.h"
#include "db/field_types.h"
#include "db/table_data.h"

class TField : public TComponent {
  RTL_DECLARE_CLASS(TField, TComponent)
public:
  explicit TField(TComponent* owner);
  ~TField() override;

  TDataSet* DataSet() const { return fDataSet; }
  void SetDataSet(TDataSet* dataSet);
  std::string FieldName() const { return fFieldName; }
  void SetFieldName(const std::string& name);
  TFieldType DataType() const { return fDataType; }
  TFieldKind FieldKind() const { return fFieldKind; }
  void SetFieldKind(TFieldKind kind);
  bool Calculated() const { return fFieldKind == fkCalculated; }
  void SetCalculated(bool value) { SetFieldKind(value ? fkCalculated : fkData); }
  int Size() const { return fSize; }
  void SetSize(int size);
  std::string DisplayLabel() const { return fDisplayLabel.empty() ? fFieldName : fDisplayLabel; }
  void SetDisplayLabel(const std::string& label) { fDisplayLabel = label; }
  std::string StoredDisplayLabel() const { return fDisplayLabel; }
  std::string DisplayName() const { return DisplayLabel(); }
  int DisplayWidth() const;
  void SetDisplayWidth(int width) { fDisplayWidth = width; }
  int StoredDisplayWidth() const { return fDisplayWidth; }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }
  bool Required() const { return fRequired; }
  void SetRequired(bool value) { fRequired = value; }
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  // Position among the dataset's fields.
  int Index() const;
  void SetIndex(int index);
  int FieldNo() const { return fColumn + 1; }
  bool IsNull() const;
  bool CanModify() const;

  // Values of the current record (of the record being calculated while the calculate-
  // fields event runs). A record-less or closed dataset reads empty: "" and 0.
  virtual std::string AsString() const;
  // The stored text of a text or blob field's value, without a copy (what AsString gives);
  // false for a null value and for fields of other kinds. Valid until the record changes.
  bool StoredText(std::string_view& text) const;
  virtual void SetAsString(const std::string& value);
  virtual int32_t AsInteger() const;
  virtual void SetAsInteger(int32_t value);
  virtual int64_t AsLargeInt() const;
  virtual void SetAsLargeInt(int64_t value);
  virtual double AsFloat() const;
  virtual void SetAsFloat(double value);
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool value);
  virtual double AsDateTime() const;
  virtual void SetAsDateTime(double value);
  virtual Variant Value() const;
  virtual void SetValue(const Variant& value);
  // The edit text: for a text field the stored text, for an integer field its digits.
  virtual std::string Text() const { return AsString(); }
  void SetText(const std::string& value) { SetAsString(value); }
  virtual std::string DisplayText() const { return AsString(); }
  void Clear();
  void FocusControl();

  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;

  // Streaming: fields nest in their dataset in a form file.
  void SetParentComponent(TComponent* parent) override;
  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return true; }

  // The table column the field is bound to while its dataset is open; -1 otherwise.
  int Column() const { return fColumn; }

protected:
  TField(TComponent* owner, TFieldType type, int size);
  void SetDataType(TFieldType type) { fDataType = type; }
  // Raises unless the current record can be written (state, read-only); returns the slot.
  uint32_t BeginWrite();
  void EndWrite();
  bool HasValue(uint32_t& slot) const;  // false for a null or record-less read
  const zdb::TTableData* Table() const;
  zdb::TTableData* MutableTable() const;
  [[noreturn]] void ConvertError(const std::string& typeName) const;
  void CheckRange(int64_t value, int64_t low, int64_t high) const;
  // Writes a value of the field's own kind into the current record.
  void StoreInteger(int64_t value);
  void StoreFloat(double value);
  void StoreBoolean(bool value);
  void StoreText(const std::string& value);
  void StoreNull();

private:
  friend class TDataSet;
  TDataSet* fDataSet = nullptr;
  std::string fFieldName;
  TFieldType fDataType = ftUnknown;
  TFieldKind fFieldKind = fkData;
  int fSize = 0;
  std::string fDisplayLabel;
  int fDisplayWidth = 0;
  bool fReadOnly = false;
  bool fRequired = false;
  bool fVisible = true;
  int fColumn = -1;
  bool fDynamic = false;  // made by the dataset at open
};

class TStringField : public TField {
  RTL_DECLARE_CLASS(TStringField, TField)
public:
  explicit TStringField(TComponent* owner);
  // A longer text keeps its first Size characters.
  void SetAsString(const std::string& value) override;
  bool FixedChar() const { return fFixedChar; }
  void SetFixedChar(bool value) { fFixedChar = value; }

protected:
  TStringField(TComponent* owner, TFieldType type, int size) : TField(owner, type, size) {}

private:
  bool fFixedChar = false;
};

class TWideStringField : public TStringField {
  RTL_DECLARE_CLASS(TWideStringField, TStringField)
public:
  explicit TWideStringField(TComponent* owner) : TStringField(owner, ftWideString, 20) {}
};

class TGuidField : public TStringField {
  RTL_DECLARE_CLASS(TGuidField, TStringField)
public:
  explicit TGuidField(TComponent* owner) : TStringField(owner, ftGuid, 38) {}
};

class TNumericField : public TField {
  RTL_DECLARE_CLASS(TNumericField, TField)
public:
  std::string DisplayFormat() const { return fDisplayFormat; }
  void SetDisplayFormat(const std::string& value) { fDisplayFormat = value; }

protected:
  TNumericField(TComponent* owner, TFieldType type) : TField(owner, type, 0) {}

private:
  std::string fDisplayFormat;
};

class TIntegerField : public TNumericField {
  RTL_DECLARE_CLASS(TIntegerField, TNumericField)
public:
  explicit TIntegerField(TComponent* owner) : TIntegerField(owner, ftInteger, INT32_MIN, INT32_MAX) {}
  void SetAsLargeInt(int64_t value) override;

protected:
  TIntegerField(TComponent* owner, TFieldType type, int64_t low, int64_t high)
      : TNumericField(owner, type), fLow(low), fHigh(high) {}

private:
  int64_t fLow, fHigh;
};

class TSmallintField : public TIntegerField {
  RTL_DECLARE_CLASS(TSmallintField, TIntegerField)
public:
  explicit TSmallintField(TComponent* owner) : TIntegerField(owner, ftSmallint, -32768, 32767) {}
};

class TWordField : public TIntegerField {
  RTL_DECLARE_CLASS(TWordField, TIntegerField)
public:
  explicit TWordField(TComponent* owner) : TIntegerField(owner, ftWord, 0, 65535) {}
};

class TAutoIncField : public TIntegerField {
  RTL_DECLARE_CLASS(TAutoIncField, TIntegerField)
public:
  explicit TAutoIncField(TComponent* owner) : TIntegerField(owner, ftAutoInc, INT32_MIN, INT32_MAX) {}
};

class TLargeintField : public TNumericField {
  RTL_DECLARE_CLASS(TLargeintField, TNumericField)
public:
  explicit TLargeintField(TComponent* owner) : TNumericField(owner, ftLargeint) {}
};

class TFloatField : public TNumericField {
  RTL_DECLARE_CLASS(TFloatField, TNumericField)
public:
  explicit TFloatField(TComponent* owner) : TNumericField(owner, ftFloat) {}
  int Precision() const { return fPrecision; }
  void SetPrecision(int value) { fPrecision = value; }

protected:
  TFloatField(TComponent* owner, TFieldType type) : TNumericField(owner, type) {}

private:
  int fPrecision = 15;
};

class TCurrencyField : public TFloatField {
  RTL_DECLARE_CLASS(TCurrencyField, TFloatField)
public:
  explicit TCurrencyField(TComponent* owner) : TFloatField(owner, ftCurrency) {}
};

// BCD numbers are kept as their decimal digits.
class TBCDField : public TNumericField {
  RTL_DECLARE_CLASS(TBCDField, TNumericField)
public:
  explicit TBCDField(TComponent* owner) : TNumericField(owner, ftBCD) {}
  int Precision() const { return fPrecision; }
  void SetPrecision(int value) { fPrecision = value; }
  void SetAsString(const std::string& value) override;

protected:
  TBCDField(TComponent* owner, TFieldType type) : TNumericField(owner, type) {}

private:
  int fPrecision = 0;
};

class TFMTBCDField : public TBCDField {
  RTL_DECLARE_CLASS(TFMTBCDField, TBCDField)
public:
  explicit TFMTBCDField(TComponent* owner) : TBCDField(owner, ftFMTBcd) {}
};

class TBooleanField : public TField {
  RTL_DECLARE_CLASS(TBooleanField, TField)
public:
  explicit TBooleanField(TComponent* owner) : TField(owner, ftBoolean, 0) {}
};

class TDateTimeField : public TField {
  RTL_DECLARE_CLASS(TDateTimeField, TField)
public:
  explicit TDateTimeField(TComponent* owner) : TField(owner, ftDateTime, 0) {}

protected:
  TDateTimeField(TComponent* owner, TFieldType type) : TField(owner, type, 0) {}
};

class TDateField : public TDateTimeField {
  RTL_DECLARE_CLASS(TDateField, TDateTimeField)
public:
  explicit TDateField(TComponent* owner) : TDateTimeField(owner, ftDate) {}
};

class TTimeField : public TDateTimeField {
  RTL_DECLARE_CLASS(TTimeField, TDateTimeField)
public:
  explicit TTimeField(TComponent* owner) : TDateTimeField(owner, ftTime) {}
};

class TSQLTimeStampField : public TDateTimeField {
  RTL_DECLARE_CLASS(TSQLTimeStampField, TDateTimeField)
public:
  explicit TSQLTimeStampField(TComponent* owner) : TDateTimeField(owner, ftTimeStamp) {}
};

class TBlobField : public TField {
  RTL_DECLARE_CLASS(TBlobField, TField)
public:
  explicit TBlobField(TComponent* owner) : TField(owner, ftBlob, 0) {}

protected:
  TBlobField(TComponent* owner, TFieldType type) : TField(owner, type, 0) {}
};

class TMemoField : public TBlobField {
  RTL_DECLARE_CLASS(TMemoField, TBlobField)
public:
  explicit TMemoField(TComponent* owner) : TBlobField(owner, ftMemo) {}
};

class TGraphicField : public TBlobField {
  RTL_DECLARE_CLASS(TGraphicField, TBlobField)
public:
  explicit TGraphicField(TComponent* owner) : TBlobField(owner, ftGraphic) {}
};

class TBytesField : public TField {
  RTL_DECLARE_CLASS(TBytesField, TField)
public:
  explicit TBytesField(TComponent* owner) : TField(owner, ftBytes, 16) {}

protected:
  TBytesField(TComponent* owner, TFieldType type) : TField(owner, type, 16) {}
};

class TVarBytesField : public TBytesField {
  RTL_DECLARE_CLASS(TVarBytesField, TBytesField)
public:
  explicit TVarBytesField(TComponent* owner) : TBytesField(owner, ftVarBytes) {}
};

// The field class the platform makes for a column of that type.
TClass DefaultFieldClass(TFieldType type);

// The fields of a dataset, in order.
class TFields {
public:
  explicit TFields(TDataSet* dataSet) : fDataSet(dataSet) {}
  int Count() const { return static_cast<int>(fList.size()); }
  TField* operator[](int index) const { return Fields(index); }
  TField* Fields(int index) const;
  TField* FindField(const std::string& name) const;
  TField* FieldByName(const std::string& name) const;
  TField* FieldByNumber(int number) const;
  const std::vector<TField*>& List() const { return fList; }

private:
  friend class TDataSet;
  friend class TField;
  TDataSet* fDataSet;
  std::vector<TField*> fList;
};

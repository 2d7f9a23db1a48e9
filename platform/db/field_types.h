// Field data types and kinds of the table store, under the platform's names.
#pragma once

#include <string>

enum TFieldType {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime,
  ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle,
  ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference, ftDataSet,
  ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd
};

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

// "String", "Integer" ...: the names the platform uses in its messages.
std::string FieldTypeName(TFieldType type);

// How a value of the type is held in a table's storage.
enum class TCellKind : unsigned char { Text, Integer, Float, Boolean, DateTime, Blob };
TCellKind CellKindOf(TFieldType type);

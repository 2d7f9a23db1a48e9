// What the dataset layer's classes share: dataset states, the data events datasets send
// their links, the event types and bookmarks.
#pragma once

#include <cstdint>
#include <functional>

#include "vcl/classes.h"

class TDataSet;
class TField;
class TDataSource;
class TDataLink;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter };

enum TDataEvent {
  deFieldChange,     // info: the TField
  deRecordChange,    // the current record's values changed (info: the TField or null)
  deDataSetChange,   // records came, went or were reordered
  deDataSetScroll,   // the cursor moved
  deLayoutChange,    // fields were added, removed or changed
  deUpdateRecord,    // a post is starting: links write their pending edits
  deUpdateState,     // the state changed
  deCheckBrowseMode, // a move or a post is about to end an edit
  deFocusControl,    // info: the TField
};

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;
// A bookmark is the record's storage slot: it stays valid while the record exists.
using TBookmark = int64_t;
inline constexpr TBookmark kNoBookmark = -1;


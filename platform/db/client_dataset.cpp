#include "db/client_dataset.h"

#include "db/db_errors.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "db/internal/scoped_value.h"

namespace {

// Reads a table file piece by piece, so the file's bytes and the table are never both held
// whole; failures are the store's errors ("Cannot open file "path". reason").
void ReadTableFile(const std::string& path, zdb::TTableData& table, zdb::TPacketInfo& packet) {
  TFileReader file;
  std::string reason;
  if (!file.Open(path, &reason)) throw EDBClient("Cannot open file \"" + path + "\". " + reason);
  try {
    zdb::ReadDataPacket([&](std::string& into, size_t count) { return file.ReadMore(into, count); }, file.Size(),
                        table, packet);
  } catch (const EReadError& e) {
    throw EDBClient(e.Message());
  }
}

// Replaces a table file whole (never half written); failures are the store's errors.
void WriteTableFile(const std::string& path, const std::string& bytes) {
  try {
    WriteFileAtomically(path, bytes);
  } catch (const EFCreateError& e) {
    throw EDBClient(e.Message());
  }
}

}  // namespace

RTL_IMPLEMENT_CLASS(TClientDataSet) {
  b.Property("FileName", &TClientDataSet::FileName, &TClientDataSet::SetFileName, std::string());
  b.Property("ReadOnly", static_cast<bool (TClientDataSet::*)() const>(&TDataSet::ReadOnly),
             static_cast<void (TClientDataSet::*)(bool)>(&TDataSet::SetReadOnly), false);
}

TClientDataSet::TClientDataSet(TComponent* owner) : TDataSet(owner) {}

TClientDataSet::~TClientDataSet() {
  BeginDestroy();
  if (State() != dsInactive) {
    const std::string raisedBefore = fRaisedWriteFailure;
    try {
      DoClose();
    } catch (const Exception& e) {
      // A destructor cannot raise: the failed write-back (the file keeps what it held
      // before) is shown as the application shows any error, so the user knows the
      // change was not saved; unless a Close already raised that very failure to its
      // caller, who told the user.
      if (e.Message() != raisedBefore) HandleExceptionInApplication(this);
    } catch (...) {
      HandleExceptionInApplication(this);
    }
  }
}

void TClientDataSet::InternalOpen() {
  fOpenedPath.clear();
  fWriteNew = false;
  if (fCreating) {
    TDataSet::InternalOpen();
    fPacket = zdb::TPacketInfo();
    fOpenedPath = fFileName;
    fWriteNew = !fFileName.empty();
    return;
  }
  std::string path = fLoadPath.empty() ? fFileName : fLoadPath;
  bool loading = !fLoadPath.empty();
  fLoadPath.clear();
  if (path.empty()) DatabaseError("Missing data provider or data packet", this);
  zdb::TTableData table;
  zdb::TPacketInfo packet;
  ReadTableFile(path, table, packet);
  MutableTable() = std::move(table);
  fPacket = std::move(packet);
  // Only a table read whole from its own file goes back to it.
  if (!loading) fOpenedPath = path;
}

void TClientDataSet::InternalClose() {
  if (fOpenedPath.empty() || !(TableChanged() || fWriteNew)) return;
  try {
    WriteTableFile(fOpenedPath, zdb::WriteDataPacket(Table(), fPacket));
  } catch (const Exception& e) {
    fRaisedWriteFailure = e.Message();
    throw;
  }
  fOpenedPath.clear();
  fWriteNew = false;
}

void TClientDataSet::CreateDataSet() {
  if (Active()) Close();
  zdb::TScopedValue<bool> creating(fCreating, true);
  Open();
}

void TClientDataSet::EmptyDataSet() {
  CheckActive();
  CheckBrowseMode();
  if (ReadOnly()) DatabaseError("Cannot modify a read-only dataset", this);
  DisableControls();
  try {
    First();
    while (!IsEmpty()) Delete();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

void TClientDataSet::SaveToFile(const std::string& fileName) {
  CheckActive();
  CheckBrowseMode();
  WriteTableFile(fileName.empty() ? fFileName : fileName, zdb::WriteDataPacket(Table(), fPacket));
}

void TClientDataSet::LoadFromFile(const std::string& fileName) {
  if (Active()) Close();
  fLoadPath = fileName;
  try {
    Open();
  } catch (...) {
    fLoadPath.clear();
    throw;
  }
}

#include "client_dataset.h"

RTL_IMPLEMENT_CLASS(TClientDataSet) {
  b.Property("FileName", &TClientDataSet::FileName, &TClientDataSet::SetFileName, std::string());
  b.Property("ReadOnly", static_cast<bool (TClientDataSet::*)() const>(&TDataSet::ReadOnly),
             static_cast<void (TClientDataSet::*)(bool)>(&TDataSet::SetReadOnly), false);
}

TClientDataSet::TClientDataSet(TComponent* owner) : TDataSet(owner) {}

TClientDataSet::~TClientDataSet() {
  BeginDestroy();
  if (State() != dsInactive) {
    try {
      DoClose();
    } catch (...) {
      // A destructor cannot report; the file keeps what it held before.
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
  zdb::ReadDataPacket(zdb::ReadFileBytes(path), table, packet);
  MutableTable() = std::move(table);
  fPacket = std::move(packet);
  // Only a table read whole from its own file goes back to it.
  if (!loading) fOpenedPath = path;
}

void TClientDataSet::InternalClose() {
  if (fOpenedPath.empty() || !(TableChanged() || fWriteNew)) return;
  zdb::WriteFileAtomically(fOpenedPath, zdb::WriteDataPacket(Table(), fPacket));
  fOpenedPath.clear();
  fWriteNew = false;
}

void TClientDataSet::CreateDataSet() {
  if (Active()) Close();
  fCreating = true;
  try {
    Open();
  } catch (...) {
    fCreating = false;
    throw;
  }
  fCreating = false;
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
  zdb::WriteFileAtomically(fileName.empty() ? fFileName : fileName, zdb::WriteDataPacket(Table(), fPacket));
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

// TClientDataSet: a dataset over one table file held in memory.
//
// Opening reads the file named by FileName and checks the persistent fields against it.
// Closing writes the table back to the file it was read from, atomically, when a record
// was posted or deleted since opening; a table whose file could not be read never
// writes. Several instances may hold copies of one file; each writes when it closes.
#pragma once

#include <string>

#include "db/data_packet.h"
#include "db/db.h"

class TClientDataSet : public TDataSet {
  RTL_DECLARE_CLASS(TClientDataSet, TDataSet)
public:
  explicit TClientDataSet(TComponent* owner);
  ~TClientDataSet() override;

  std::string FileName() const { return fFileName; }
  void SetFileName(const std::string& fileName) { fFileName = fileName; }

  // Opens an empty table made of the persistent data fields; with FileName set, closing
  // writes it (UTF-8) to that file.
  void CreateDataSet();
  // Deletes every record.
  void EmptyDataSet();
  // Writes the open table to a file now (the flavour it was read in).
  void SaveToFile(const std::string& fileName);
  // Closes, then opens the table from another file (without taking it as FileName).
  void LoadFromFile(const std::string& fileName);

  // The file the open table was read from; empty when closed.
  const std::string& OpenedFile() const { return fOpenedPath; }
  size_t MemoryUsed() const { return Table().MemoryUsed(); }

protected:
  void InternalOpen() override;
  void InternalClose() override;

private:
  std::string fFileName;
  std::string fOpenedPath;
  std::string fLoadPath;     // LoadFromFile's file, for the next open only
  bool fCreating = false;
  bool fWriteNew = false;    // a created table is written even when unchanged
  std::string fRaisedWriteFailure;  // the last write-back failure a Close raised
  zdb::TPacketInfo fPacket;
};

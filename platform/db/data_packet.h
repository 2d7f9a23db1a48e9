// The client dataset's XML data packet: reading a file's bytes into a table and writing
// a table back in the flavour it was read in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/table_data.h"

namespace zdb {

enum class TPacketFlavour {
  Plain,  // no encoding declared; characters beyond ASCII as character references
  Utf8,   // encoding="UTF-8" declared; UTF-8 text
};

// What a packet holds besides the fields and rows, kept for writing it back.
struct TPacketInfo {
  TPacketFlavour Flavour = TPacketFlavour::Utf8;
  bool RawBytes = false;    // the file held bytes that are not UTF-8 (read as Windows-1252)
  bool HadChangeLog = false;
  std::string Version = "2.0";
  // PARAMS attributes other than the change log, in file order, and its child elements.
  std::vector<std::pair<std::string, std::string>> Params;
  std::string ParamsChildXml;
};

// Appends up to count more bytes of a packet to into; false at its end.
using TPacketBytes = std::function<bool(std::string& into, size_t count)>;

// Reads a packet from the bytes of a file. The result holds the rows as they stand after
// a saved change log is applied. Raises EDBClient "Invalid data packet: <reason>".
void ReadDataPacket(std::string bytes, TTableData& table, TPacketInfo& info);
// The same from bytes read piece by piece (a file of sizeHint bytes): only a window of the
// rows' bytes is held besides the table.
void ReadDataPacket(const TPacketBytes& more, uint64_t sizeHint, TTableData& table, TPacketInfo& info);
// The packet on one line, as the platform writes it.
std::string WriteDataPacket(const TTableData& table, const TPacketInfo& info);

// The packet type name, subtype and width written for a field type of a new table.
void PacketTypeOf(TFieldType type, std::string& fieldType, std::string& subType);

}  // namespace zdb

// Fuzzes the filter parser and evaluator: any text either raises the store's error or
// parses, and a parsed filter evaluates on every record of a small table without fault.
#include <cstdint>
#include <string>

#include "db/data_packet.h"
#include "db/filter.h"
#include "rtl/exceptions.h"

namespace {

// The table is built on the first call and kept, so later inputs vary just the filter and its
// options. Its rows hold both ends of the 64-bit range, a negative zero, non-ASCII text beside %
// and _, and a last row that gives no values.
const zdb::TTableData& Table() {
  static const zdb::TTableData table = [] {
    zdb::TTableData t;
    zdb::TPacketInfo info;
    zdb::ReadDataPacket(
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"id\" fieldtype=\"i4\"/><FIELD attrname=\"nm\" fieldtype=\"string\" WIDTH=\"40\"/>"
        "<FIELD attrname=\"big\" fieldtype=\"i8\"/><FIELD attrname=\"r\" fieldtype=\"r8\"/>"
        "<FIELD attrname=\"ok\" fieldtype=\"boolean\"/><FIELD attrname=\"d\" fieldtype=\"dateTime\"/>"
        "<FIELD attrname=\"memo\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW id=\"1\" nm=\"Form\" big=\"9223372036854775807\" r=\"1.5\" ok=\"TRUE\" d=\"20260918T12:00:00000\" "
        "memo=\"a&#013;&#010;b\"/>"
        "<ROW id=\"-2147483648\" nm=\"A\xC3\xA7\xC3\xA3o %_\" big=\"-9223372036854775808\" r=\"-0.0\" ok=\"FALSE\"/>"
        "<ROW/></ROWDATA></DATAPACKET>",
        t, info);
    return t;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The low two bits of the first byte choose the options, so 0x07 gives 3, and the filter text
  // starts at the second byte. An input of no bytes has no options to read and is turned away
  // first.
  zdb::TFilterOptions options = data[0] & 3u;
  try {
    zdb::TFilter filter(text, Table(), options);
    for (uint32_t slot : Table().Order()) filter.Matches(Table(), slot);
  } catch (const Exception&) {
  }
  return 0;
}

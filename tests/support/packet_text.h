// XML data packets written inline by the tests: the header, the fields, the rows.
#pragma once

#include <string>

namespace zdb_test {

inline const char* kPacketHead = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">";

// A packet with the given FIELD elements and ROW elements.
inline std::string MakePacket(const std::string& fields, const std::string& rows) {
  return std::string(kPacketHead) + "<METADATA><FIELDS>" + fields + "</FIELDS><PARAMS/></METADATA><ROWDATA>" + rows +
         "</ROWDATA></DATAPACKET>";
}

}  // namespace zdb_test

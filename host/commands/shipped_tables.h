// The package's table files as it ships them (package/data/*.xml), compiled into the
// host, so a table can be put back whatever was done to the files of an install.
#pragma once

#include <string>
#include <vector>

namespace zorv {

struct TShippedTable {
  std::string Name;  // the file name, e.g. ZORVIDEx_Config.xml
  std::string Text;  // its bytes
};

const std::vector<TShippedTable>& ShippedTables();

}  // namespace zorv

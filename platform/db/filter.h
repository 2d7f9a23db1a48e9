// Filter expressions of datasets: parsed once against a table's columns, then evaluated
// for each record.
//
// Grammar, lowest precedence first: OR, AND, NOT, one comparison (= <> < > <= >=, LIKE,
// IN (...), IS [NOT] NULL), + and -, * and /, unary minus, primary (number, 'text',
// field or [field name], function call, parenthesised expression). Keywords, function
// names and field names are matched without regard to case.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "db/table_data.h"

namespace zdb {

// Filter options, as a bit mask.
enum TFilterOption : unsigned {
  foCaseInsensitive = 1u << 0,
  foNoPartialCompare = 1u << 1,
};
using TFilterOptions = unsigned;

struct TFilterNode;

class TFilter {
public:
  // Parses text against the table's columns. An empty (or blank) text lets every record
  // through. Raises EDatabaseError with the platform's texts for a text that does not parse.
  TFilter(std::string_view text, const TTableData& table, TFilterOptions options = 0);
  ~TFilter();
  TFilter(TFilter&&) noexcept;
  TFilter& operator=(TFilter&&) noexcept;

  bool PassesAll() const { return fRoot == nullptr; }
  // Whether the record held in slot passes (a condition that is unknown because of a
  // NULL does not).
  bool Matches(const TTableData& table, uint32_t slot) const;

private:
  std::unique_ptr<TFilterNode> fRoot;
  TFilterOptions fOptions = 0;
};

// LIKE matching: % any run of characters, _ exactly one (UTF-8 aware).
bool LikeMatch(std::string_view text, std::string_view pattern);

}  // namespace zdb

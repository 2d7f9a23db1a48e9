// Text mending of the table store's files: attribute values that character references
// made into what is not UTF-8, and the Windows-1252 meaning of &#128;..&#159; in older
// table files. The general text routines are the run-time library's (rtl/text.h).
#pragma once

#ifndef ZORV_INSIDE_DB
#error "db/internal headers are the db layer's own: use its public headers"
#endif

#include <string>
#include <string_view>

namespace zdb {

// Rewrites the C1 controls U+0080..U+009F that a character reference produced into the
// Windows-1252 characters of those byte values (&#128; is the euro sign in these files).
// Returns false (and leaves text alone) when there is none.
bool MapC1ToCp1252(std::string& text);

// Makes text well-formed UTF-8: a surrogate pair written as two 3-byte sequences becomes
// its character, and any other ill-formed sequence becomes U+FFFD.
std::string RepairUtf8(std::string_view text);

}  // namespace zdb

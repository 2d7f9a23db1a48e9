// What the snippets' filters (U_ZORV_Filtro_CS) export for the host's `zorv snippets
// search`, found by name in the loaded package, so the command finds what the snippet
// search finds. The host includes only this.
#pragma once

#include <string>

#include "package/shared/package_units.h"

// FN_Filtro_Descricao_Ou_Texto: the filter of the snippets whose description or text
// contains Text.
ZORV_PACKAGE_EXPORT void ZORVIDEx_SnippetTextFilter(const char* Text, std::string* Filter);

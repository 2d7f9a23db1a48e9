// Filter texts over the snippets table, shared by the snippet search dialog and the
// host's `zorv snippets search`.
//
// A text criterion goes into the filter as a quoted literal: a single quote typed by the
// user is doubled, so it is found as itself instead of ending the literal early (or
// changing what the filter means). % and _ keep their wildcard meaning in LIKE.
#pragma once

#include "package/snippets/snippets_exports.h"

#include <cstdint>
#include <string>

// " Campo LIKE '%Texto%'": the field's text contains Texto (letter case respected).
std::string FN_Criterio_Contem(const std::string& Campo, const std::string& Texto);

// " id_tipo_cs = N": the snippets of one group.
std::string FN_Criterio_Grupo(int32_t IdGrupo);

// Filtro followed by Criterio, joined by Juncao (" AND ", " OR ") unless Filtro is empty.
std::string FN_Junta_Criterio(const std::string& Filtro, const std::string& Juncao, const std::string& Criterio);

// The criteria of the search dialog, each with whether its box is ticked.
struct TCriterios_CS {
  bool Descricao = false;
  std::string TextoDescricao;  // taken as typed, untrimmed
  bool Grupo = false;
  int32_t IdGrupo = 0;
  bool Texto = false;
  std::string TextoCodigo;  // taken as typed, untrimmed
};

// The ticked criteria joined by " AND " in the order description, group, text; the
// empty text (every snippet) when none is ticked.
std::string FN_Filtro_Find_CS(const TCriterios_CS& Criterios);

// The snippets whose description or text contains Texto.
std::string FN_Filtro_Descricao_Ou_Texto(const std::string& Texto);

/*
 * Builds filter texts over the snippets table, from one criterion up to a joined filter, so that
 * the search dialog and the exported ZORVIDEx_SnippetTextFilter take their text conditions from
 * the same FN_Criterio_Contem.
 */
#include "package/snippets/U_ZORV_Filtro_CS.h"

#include "rtl/text.h"

std::string FN_Criterio_Contem(const std::string& Campo, const std::string& Texto) {
  return " " + Campo + " LIKE " + QuotedStr("%" + Texto + "%");
}

std::string FN_Criterio_Grupo(int32_t IdGrupo) { return " id_tipo_cs = " + IntToStr(IdGrupo); }

std::string FN_Junta_Criterio(const std::string& Filtro, const std::string& Juncao, const std::string& Criterio) {
  return Filtro + (Filtro.empty() ? "" : Juncao) + Criterio;
}

std::string FN_Filtro_Find_CS(const TCriterios_CS& Criterios) {
  std::string filtro;
  // Each criterion brings its own leading blank: description "a" with group 3 gives "
  // ds_code_snipplet LIKE '%a%' AND  id_tipo_cs = 3", with two blanks after AND.
  if (Criterios.Descricao)
    filtro = FN_Junta_Criterio(filtro, " AND ", FN_Criterio_Contem("ds_code_snipplet", Criterios.TextoDescricao));
  if (Criterios.Grupo) filtro = FN_Junta_Criterio(filtro, " AND ", FN_Criterio_Grupo(Criterios.IdGrupo));
  if (Criterios.Texto)
    filtro = FN_Junta_Criterio(filtro, " AND ", FN_Criterio_Contem("tx_code_snipplet", Criterios.TextoCodigo));
  return filtro;
}

std::string FN_Filtro_Descricao_Ou_Texto(const std::string& Texto) {
  return FN_Junta_Criterio(FN_Criterio_Contem("ds_code_snipplet", Texto), " OR ",
                           FN_Criterio_Contem("tx_code_snipplet", Texto));
}

void ZORVIDEx_SnippetTextFilter(const char* Text, std::string* Filter) {
  *Filter = FN_Filtro_Descricao_Ou_Texto(Text != nullptr ? Text : "");
}

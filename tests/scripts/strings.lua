-- The string table editor from the "&ZORV" menu, with the harvest: the editor's own rows
-- taken out of the table file, a double click on its button bar (the marker file
-- present, the question answered OK) writes them back into the editor's copy, an edit
-- follows, and closing the editor stores both; the next dialog shows the edited text.
local function check(cond, what) if not cond then error(what, 2) end end

-- The editor's rows go from the table file (one row a line, as shipped).
local path = tables.folder() .. "/ZORVIDEx_msg.xml"
local file = assert(io.open(path, "rb"))
local text = file:read("a")
file:close()
local kept, removed = {}, 0
for line in (text .. "\n"):gmatch("(.-)\n") do
  if line:find('NM_FORM="F_ZORV_Resource_Editor" NM_COMPONENTE="ckb_filtro', 1, true) then
    removed = removed + 1
  else
    kept[#kept + 1] = line
  end
end
check(removed == 1, "the shipped table has the editor's Filtrar row")
file = assert(io.open(path, "wb"))
file:write(table.concat(kept, "\n"))
file:close()
local marker = assert(io.open(tables.folder() .. "/zorv.txt", "wb"))
marker:close()

local function row_of(grid, component)
  for i, row in ipairs(grid:rows()) do
    if row["Componente"] == component then return i end
  end
end

on_modal("F_ZORV_Resource_Editor", function(ed)
  check(ed.bbtn_Cancel.Caption == "Fechar", "the editor closes with Fechar: " .. ed.bbtn_Cancel.Caption)
  ed.ckb_filtro:tick()
  ed.cb_Filtro:choose("F_ZORV_Config")
  for _, row in ipairs(ed.dbg_Lista:rows()) do
    check(row["Formulário"] == "F_ZORV_Config", "only the settings dialog's rows: " .. row["Formulário"])
  end
  on_modal("F_ZORV_Msg", function(box)
    check(box.lbl_Mensagem.Caption == "Deseja sejar os Strings padrões ?", "the question: " .. box.lbl_Mensagem.Caption)
    box.bbtn_Ok:click()
  end)
  ed.pnl_down:dblclick()
  -- The list is still the settings dialog's, and the edit follows the harvest.
  local at = row_of(ed.dbg_Lista, "Caption")
  check(at, "the settings dialog's caption row is listed")
  ed.dbg_Lista:select_cell(0, at)
  ed.dbe_TX_REFERENTE:type("Ajustes")
  ed.DBNavigator1:press("nbPost")
  ed.bbtn_Cancel:click()
end)
ide.menu("&ZORV", "FMenuZORVResourceString"):click()

local harvested, edited = false, false
for _, row in ipairs(tables.read(path)) do
  harvested = harvested or (row.NM_FORM == "F_ZORV_Resource_Editor" and row.NM_COMPONENTE == "ckb_filtro.Caption"
                            and row.TX_REFERENTE == "Filtrar")
  edited = edited or (row.NM_FORM == "F_ZORV_Config" and row.NM_COMPONENTE == "Caption" and row.TX_REFERENTE == "Ajustes")
end
check(harvested, "the harvested row reached the file")
check(edited, "the edit reached the file")

on_modal("F_ZORV_Config", function(dlg)
  check(dlg.Caption == "Ajustes", "the next dialog shows the edited caption: " .. dlg.Caption)
  dlg:esc()
end)
ide.menu("&ZORV", "FMenuZORVConfig"):click()
check(#messages() == 0, "no message box: " .. table.concat(messages(), " | "))
print("harvested into the editor, edited, both stored; the settings dialog shows the edit")

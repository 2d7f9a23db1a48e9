-- The close-datasets dialog from the "&ZORV" menu over the example project: its texts
-- from the string table, choice 0 sweeping only the active form with the bar hidden,
-- then choice 1 with the data module's line unchecked, then choice 2 whatever the marks
-- say; the data module's datasets and connections closed, saved with only those lines
-- gone; the rules page lists the shipped rules.
local function check(cond, what) if not cond then error(what, 2) end end

local item = ide.menu("&ZORV", "FMenuZORVCloseDataSets")
check(item.Caption == "Fechar DataSets", "the item's caption: " .. item.Caption)
local dm = ide.form("DM")
local function open_count()
  local n = 0
  for _, name in ipairs({"cdsClientes", "tblPedidos", "qryProdutos", "ADOQuery1", "FDQuery1"}) do
    if dm:component(name).Active then n = n + 1 end
  end
  return n
end
check(open_count() == 5, "five open datasets on the data module")

-- Choice 0 with the main form active: the data module is left alone.
ide.activate(ide.form("FrmMain").file:gsub("%.dfm$", ".pas"))
on_modal("F_ZORV_Sel_Foco", function(dlg)
  check(dlg.Caption == "Fechar tDataSets", "caption: " .. dlg.Caption)
  check(dlg.TS_ALVO.Caption == "Onde fechar", "first page: " .. dlg.TS_ALVO.Caption)
  local items = dlg.rg_Tipo:items()
  check(#items == 3, "three choices: " .. #items)
  check(items[3] == "em todos os formulários abertos", "third choice: " .. items[3])
  check(dlg.rg_Tipo.ItemIndex == 0, "menu run opens on choice 0")
  local lines = dlg.clb_Units_Abertas:lines()
  check(#lines == #ide.modules(), "one line per open module")
  for i = 0, #lines - 1 do check(not dlg.clb_Units_Abertas:checked(i), "unchecked: " .. lines[i + 1]) end
  check(not dlg.prb_Prog.Visible, "the bar is hidden")
  dlg.pgc_Master:page("TS_COMPS")
  local rules = dlg.DBG_Lista:rows()
  check(#rules == 25, "the shipped rules: " .. #rules)
  check(rules[1]["Classe"] == "TADOConnection" and rules[1]["Propriedade"] == "Connected", "first rule")
  dlg.pgc_Master:page("TS_ALVO")
  dlg.bbtn_Ok:click()
end)
item:click()
check(open_count() == 5, "choice 0 on the main form leaves the data module alone")
check(not dm.modified, "and does not mark it")

-- Choice 1 with the data module unchecked: nothing happens to it.
on_modal("F_ZORV_Sel_Foco", function(dlg)
  dlg.rg_Tipo:choose(1)
  local lines = dlg.clb_Units_Abertas:lines()
  for i = 0, #lines - 1 do check(dlg.clb_Units_Abertas:checked(i), "choice 1 checks every line") end
  dlg.clb_Units_Abertas:tick_line(dm.file:gsub("%.dfm$", ".pas"), false)
  dlg.bbtn_Ok:click()
  check(dlg.prb_Prog.Visible, "the bar shows over several modules")
  check(dlg.prb_Prog.Max == #lines and dlg.prb_Prog.Position == #lines, "the bar ends at its maximum")
end)
item:click()
check(open_count() == 5, "an unchecked module is passed over")

-- Choice 2 sweeps every module whatever the marks say.
on_modal("F_ZORV_Sel_Foco", function(dlg)
  dlg.rg_Tipo:choose(2)
  local lines = dlg.clb_Units_Abertas:lines()
  for i = 0, #lines - 1 do dlg.clb_Units_Abertas:tick_line(i, false) end
  dlg.bbtn_Ok:click()
end)
item:click()
check(open_count() == 0, "choice 2 closes every dataset")
check(not dm:component("ADOConnection1").Connected, "the connection is switched off by its rule")
check(dm.modified, "the data module is marked modified")
check(screen.cursor == "crDefault", "the cursor is back: " .. screen.cursor)
check(#messages() == 0, "no message box: " .. table.concat(messages(), " | "))
ide.save_all()
local saved = io.open(dm.file, "rb"):read("a")
check(not saved:find("Active = True") and not saved:find("Connected = True"), "saved without the open lines")
print("close-datasets dialog: choices 0, 1 and 2 swept as chosen")

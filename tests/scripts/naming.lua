-- The naming standard from the "&ZORV" menu on the example project's main form: the
-- naming dialog's options and pages, the summary with an edited, a deleted and a refused
-- proposal, the refused one reported, the rest applied and the unit saved.
local function check(cond, what) if not cond then error(what, 2) end end

ide.activate(ide.form("FrmMain").file)
local item = ide.menu("&ZORV", "FMenuZORVRenameComps")
check(item.Caption == "Padronizar Nomenclatura", "the item's caption: " .. item.Caption)

local reported
on_message(function(text) reported = text return "OK" end)

on_modal("F_ZORV_Ren_Comps", function(dlg)
  check(dlg.Caption == "Padronizar a Nomeclatura dos componentes", "caption: " .. dlg.Caption)
  check(dlg.pgc_Master.ActivePage.Name == "TS_Opcoes", "opens on the options page: " .. tostring(dlg.pgc_Master.ActivePage))
  check(dlg.pnl_Back.Height == 106, "short on the options page: " .. dlg.pnl_Back.Height)
  check(dlg.chk_Ori_Data.Checked and not dlg.ckb_focus_lbl.Checked and not dlg.chk_Salvar_Units.Checked,
        "the options' start states")
  check(not dlg.chk_Alt_Refer.Enabled and not dlg.chk_Alt_Refer.Checked, "chk_Alt_Refer stays off")
  check(not pcall(function() dlg.chk_Alt_Refer:tick() end), "chk_Alt_Refer cannot be ticked")
  dlg.pgc_Master:page("TS_Padroes")
  check(dlg.pnl_Back.Height == 249, "tall on the table page: " .. dlg.pnl_Back.Height)
  local rows = dlg.DBG_Lista:rows()
  check(#rows > 50 and rows[1]["Classe"] == "TPanel" and rows[1]["Prefixo"] == "pnl_", "the naming table")
  dlg.pgc_Master:page("TS_Opcoes")
  check(dlg.pnl_Back.Height == 106, "short again: " .. dlg.pnl_Back.Height)
  dlg.chk_Salvar_Units:tick()

  on_modal("F_ZORV_Mod_Comps", function(sum)
    check(sum.Caption == "Resumo das modificações", "summary caption: " .. sum.Caption)
    local proposed = {}
    for _, r in ipairs(sum.VLE_Modf:rows()) do proposed[r.key] = r.value end
    check(proposed.Button1 == "btn_Button1", "Button1: " .. tostring(proposed.Button1))
    check(proposed.DBEdit1 == "dbe_NOME", "a data control after its field: " .. tostring(proposed.DBEdit1))
    sum.VLE_Modf:edit_value("Edit1", "edt_Codigo")   -- an edited proposal is applied
    sum.VLE_Modf:edit_value("Edit2", "edt Nome")     -- not an identifier: refused
    local rows = sum.VLE_Modf:rows()
    for i, r in ipairs(rows) do
      if r.key == "Label3" then sum.VLE_Modf:delete_row(i) break end  -- the title row is row 0
    end
    sum.VLE_Modf:select_cell(0, 1)
    local sel = ide.selection()
    check(#sel == 1 and sel[1] == sum.VLE_Modf:rows()[1].key, "selecting a row selects its component")
    sum.bbtn_Ok:click()
  end)
  dlg.bbtn_Ok:click()
end)
item:click()

check(reported and reported:find("Edit2 %-> edt Nome: não é um identificador válido"),
      "the refused row is reported: " .. tostring(reported))
local form = ide.form("FrmMain")
check(form:component("btn_Button1") and form:component("edt_Codigo") and form:component("Edit2")
      and form:component("Label3"), "applied, refused and deleted rows")
check(not form.modified, "saved")
local dfm = io.open(form.file, "rb"):read("a")
check(dfm:find("object btn_Button1: TButton", 1, true) and dfm:find("FocusControl = edt_Codigo", 1, true),
      "the form file holds the new names")

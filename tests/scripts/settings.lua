-- The settings dialog from the "&ZORV" menu: what it shows for the shipped settings,
-- a shortcut given twice (one warning, stored all the same), the automatic close
-- switched off, and the dialog opened again showing what was stored.
local function check(cond, what) if not cond then error(what, 2) end end

local item = ide.menu("&ZORV", "FMenuZORVConfig")
check(item.ShortCut == "", "the settings command has no shortcut: " .. item.ShortCut)
local close = ide.menu("&ZORV", "FMenuZORVCloseDataSets")
local closeKey = close.ShortCut

on_modal("F_ZORV_Config", function(dlg)
  check(dlg.Caption == "Configuração", "the caption: " .. dlg.Caption)
  check(dlg.lbl_before_compile.Caption == "Executar automaticamente antes de compilar o projeto",
        "the box's text: " .. dlg.lbl_before_compile.Caption)
  check(dlg.chk_before_compile.Checked, "the shipped settings close before compiling")
  check(dlg.hk_close_datasets.HotKey == closeKey, "the close-datasets key as the menu has it: " ..
        dlg.hk_close_datasets.HotKey)
  dlg.chk_before_compile:tick(false)
  dlg.hk_Padronizar_Nom:hotkey("Ctrl+Q")
  dlg.hk_code_snippet:hotkey("Ctrl+Q")
  dlg.bbtn_Ok:click()
end)
item:click()
local said = messages()
check(#said == 1, "one warning about the shared shortcut: " .. #said)
check(said[1]:find("Ctrl+Q: Padronizar Nomenclatura e Code Snippets", 1, true), "the warning: " .. said[1])

on_modal("F_ZORV_Config", function(dlg)
  check(not dlg.chk_before_compile.Checked, "the automatic close is off")
  check(dlg.hk_Padronizar_Nom.HotKey == "Ctrl+Q" and dlg.hk_code_snippet.HotKey == "Ctrl+Q",
        "both shortcuts stored: " .. dlg.hk_Padronizar_Nom.HotKey .. ", " .. dlg.hk_code_snippet.HotKey)
  dlg:esc()
end)
item:click()
-- The open menu keeps its shortcuts until the next start.
check(ide.menu("&ZORV", "FMenuZORVRenameComps").ShortCut ~= "Ctrl+Q", "the menu changes at the next start")

local stored = tables.read(tables.folder() .. "/ZORVIDEx_Config.xml")[1]
check(stored.ST_BEFORE_COMPILE == 1, "ST_BEFORE_COMPILE stored: " .. tostring(stored.ST_BEFORE_COMPILE))
check(stored.NR_ATALHO_NOMEN == 16465 and stored.NR_ATALHO_CODE_SNIPPET == 16465, "the shortcuts stored")
print("settings stored; automatic close off; the shared shortcut warned once")

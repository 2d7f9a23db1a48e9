-- The dialog template as a dialog of the "&ZORV" menu shows it (the snippet library is
-- one): its button captions from the string table (the library's own rows over the shared
-- "OK" and "Cancelar"), the width from the Cancel
-- button, the two links (blue under the mouse, opened through the shell), Esc cancels.
local function check(cond, what) if not cond then error(what, 2) end end

local shown = 0
on_modal("F_ZORV_CodeSnippets", function(dlg)
  shown = shown + 1
  check(dlg.bbtn_Ok.Caption == "Localizar", "the library's OK caption: " .. dlg.bbtn_Ok.Caption)
  check(dlg.bbtn_Cancel.Caption == "Fechar", "the library's Cancel caption: " .. dlg.bbtn_Cancel.Caption)
  check(dlg.Width == dlg.bbtn_Cancel.Left + dlg.bbtn_Cancel.Width + 15,
        ("the width follows the Cancel button: %d"):format(dlg.Width))
  check(dlg.pnl_down.Align == "alTop" or dlg.pnl_down.Align == "alBottom", "the button bar: " .. dlg.pnl_down.Align)

  local http, mail = dlg.lbl_Http, dlg.lbl_Email
  check(http.Caption:match("^https?://"), "a web address: " .. http.Caption)
  check(mail.Caption:match("^mailto:"), "a mail address: " .. mail.Caption)
  http:mouse_over()
  check(http.Font.Color == "clBlue", "blue under the mouse: " .. http.Font.Color)
  http:mouse_off()
  check(http.Font.Color == "clBlack", "black after: " .. http.Font.Color)
  http:click()
  mail:click()
  local opened = shell()
  check(#opened == 2, "two shell requests: " .. #opened)
  check(opened[1].verb == "open" and opened[1].file == http.Caption, "the web link opened: " .. opened[1].file)
  check(opened[2].file == mail.Caption, "the mail link opened: " .. opened[2].file)
  dlg:esc()
end)
ide.menu("&ZORV", "FMenuZORVCodeSnippets"):click()
check(shown == 1, "the library was shown once")
check(#messages() == 0, "no message box: " .. table.concat(messages(), " | "))
print("template: captions, width, links and Esc")

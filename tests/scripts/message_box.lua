-- Message boxes as a script meets them: the close-datasets dialog over a rules table that
-- cannot be read names it in a box (answered by on_message, its text kept by messages()
-- with its line breaks), and the datasets are still closed. The run works on its own
-- copy of the package's tables, so the damaged table is that copy.
local function check(cond, what) if not cond then error(what, 2) end end

local rules = tables.folder() .. "/ZORVIDEx_CLDTS.xml"
local file = assert(io.open(rules, "w"))
file:write("this is no table")
file:close()

local boxes = {}
on_message(function(text, buttons)
  boxes[#boxes + 1] = { text = text, buttons = table.concat(buttons, ",") }
  return "OK"
end)

local dm = ide.form("DM")
check(dm.root.cdsClientes.Active, "an open dataset before")
on_modal("F_ZORV_Sel_Foco", function(dlg)
  check(#boxes >= 1, "the unreadable rules are said before the dialog takes input")
  check(#dlg.DBG_Lista:rows() == 0, "no rule is listed")
  dlg.rg_Tipo:choose(2)
  dlg.bbtn_Ok:click()
end)
ide.menu("&ZORV", "FMenuZORVCloseDataSets"):click()

local shown = messages()
check(#shown == #boxes, ("every box went to the handler: %d of %d"):format(#boxes, #shown))
local said = false
for i, box in ipairs(boxes) do
  check(box.buttons == "OK", "an information box offers OK: " .. box.buttons)
  check(shown[i] == box.text, "messages() keeps the text as shown")
  said = said or (box.text:find("ZORVIDEx_CLDTS.xml", 1, true) ~= nil and box.text:find("\r\n", 1, true) ~= nil)
end
check(said, "a box names the rules table, over several lines: " .. table.concat(shown, " | "))
check(not dm.root.cdsClientes.Active, "the datasets are closed all the same")
print(("%d message box(es): %s"):format(#shown, (shown[#shown]:gsub("\r\n", " / "))))

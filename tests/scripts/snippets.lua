-- The snippet library from the "&ZORV" menu: a snippet added in the library is found by
-- the search (the library writes it back before the search opens), "Ir para..." brings
-- the library to it, and the library opened again still holds it.
local function check(cond, what) if not cond then error(what, 2) end end

local description = "Cursor de espera de banco"
local item = ide.menu("&ZORV", "FMenuZORVCodeSnippets")
check(item.Caption == "Code Snippets", "the item's caption: " .. item.Caption)

on_modal("F_ZORV_CodeSnippets", function(lib)
  check(lib.Caption == "Code Snippets", "the library's caption: " .. lib.Caption)
  check(lib.bbtn_Ok.Caption == "Localizar", "Localizar: " .. lib.bbtn_Ok.Caption)
  lib.lbcb_ds_tipo_cs:choose("Try-Finally")
  lib.dbn_nav:press("nbInsert")
  check(lib.dblc_id_tipo_cs:text() == "Try-Finally", "a new snippet is in the group shown")
  lib.dbe_ds_code_snipplet:type(description)
  lib.dbre_tx_code_snipplet:type("Screen.Cursor := crSQLWait;")
  lib.lbcb_ds_tipo_cs:choose("DataSets")  -- the snippet is posted as the library moves on

  on_modal("F_ZORV_Find_CS", function(find)
    check(not find.bbtn_Ok.Enabled, "Ir para... is disabled before a search")
    find.me_tx_code_snipplet:type("crSQLWait")
    check(find.ckb_tx_code_snipplet.Checked, "typing a text ticks Texto")
    find.bbtn_pesq:click()
    local rows = find.DBGrid1:rows()
    check(#rows == 1, "one match: " .. #rows)
    check(rows[1]["Descrição"] == description, "the match: " .. tostring(rows[1]["Descrição"]))
    find.bbtn_Ok:click()
  end)
  lib.bbtn_Ok:click()
  check(lib.dblc_id_tipo_cs:text() == "Try-Finally", "the library is on the group found")
  check(lib.dbe_ds_code_snipplet:text() == description, "the library is on the snippet found: " ..
        lib.dbe_ds_code_snipplet:text())
  lib.bbtn_Cancel:click()
end)
item:click()

on_modal("F_ZORV_CodeSnippets", function(lib)
  lib.lbcb_ds_tipo_cs:choose("Try-Finally")
  local kept = false
  for _, text in ipairs(lib.dblc_snipplet:items()) do kept = kept or text == description end
  check(kept, "the library opened again holds the new snippet")
  lib.bbtn_Cancel:click()
end)
item:click()
check(#messages() == 0, "no message box: " .. table.concat(messages(), " | "))
print("snippet added, found and kept")

-- The table the library wrote holds the snippet.
local rows = tables.read(tables.folder() .. "/ZORVIDEx_CodeSnippets.xml")
local written = false
for _, row in ipairs(rows) do written = written or row.ds_code_Snipplet == description end
check(written, "the snippets table holds the new snippet")

-- A tour of the "&ZORV" menu on the example project: each command in turn, what its
-- dialog shows and what it did. The tour saves nothing: each dialog is left with Cancel
-- (or Esc) unless its step says otherwise, and no step saves the project's files.
--
--   zorv run examples/tour.lua examples/Project1.dpr

local function say(...) print(...) end
local function plain(text) return (text:gsub("&(.)", "%1")) end

-- A property of a component, or nil when it has none.
local function prop(c, name)
  local ok, value = pcall(function() return c[name] end)
  if ok then return value end
end

-- The parts every dialog shares (its template): the links and the two buttons.
local template = { pnl_Back = true, pnl_down = true, lbl_Http = true, lbl_Email = true,
                   bbtn_Ok = true, bbtn_Cancel = true }

-- What a dialog shows: its caption and buttons, then the captions of its own labels,
-- boxes and pages.
local function describe(dlg, limit)
  say(("  the dialog %s: \"%s\", buttons %s / %s"):format(dlg.Name, dlg.Caption,
    plain(dlg.bbtn_Ok.Caption), plain(dlg.bbtn_Cancel.Caption)))
  local shown = 0
  for _, name in ipairs(dlg:components()) do
    local c = dlg:component(name)
    local caption = prop(c, "Caption")
    if not template[name] and type(caption) == "string" and caption:match("%S") and prop(c, "Visible") ~= false then
      shown = shown + 1
      if shown > (limit or 6) then
        say("    ...")
        break
      end
      say(("    %s (%s): %s"):format(name, c.ClassName, plain(caption):match("^%s*(.-)%s*$")))
    end
  end
end

-- The datasets open and the connections connected on every open form, by form.
local function open_data()
  local count, where = 0, {}
  for _, file in ipairs(ide.modules()) do
    local ok, form = pcall(ide.form, file)
    if ok then
      local n = 0
      for _, name in ipairs(form.root:components()) do
        local c = form.root:component(name)
        if prop(c, "Active") == true or prop(c, "Connected") == true then n = n + 1 end
      end
      if n > 0 then where[#where + 1] = ("%s %d"):format(form.name, n) end
      count = count + n
    end
  end
  return count, table.concat(where, ", ")
end

-- Every message box is answered with its default button and told.
on_message(function(text, buttons)
  say("  message: " .. text:gsub("\r\n", " / ") .. "  [" .. table.concat(buttons, ", ") .. "]")
  return nil
end)

-- The project's main form is the current module, as after opening the project in the IDE.
ide.activate(ide.form("FrmCadastro").file)

-- What the tour does in each command's dialog, by the menu item's name: the dialog's form
-- and what to do there (by default: describe it, then cancel).
local steps = {
  FMenuZORVCloseDataSets = {
    form = "F_ZORV_Sel_Foco",
    -- Every open form swept: the datasets closed and the connections cut in memory.
    act = function(dlg)
      describe(dlg)
      local before, where = open_data()
      say(("  open datasets and connections: %d (%s)"):format(before, where))
      say(("  close rules (second page): %d"):format(#dlg.DBG_Lista:rows()))
      dlg.rg_Tipo:choose(2)
      say("  chosen: " .. dlg.rg_Tipo:items()[3] .. "; OK")
      dlg.bbtn_Ok:click()
      local after = open_data()
      say(("  open after the sweep: %d; the forms are changed in memory only"):format(after))
    end,
  },
  FMenuZORVRenameComps = {
    form = "F_ZORV_Ren_Comps",
    -- The main form renamed to the standard in memory: the proposals of the summary
    -- applied, the option to save the units left off.
    before = function() ide.activate(ide.form("FrmMain").file) end,
    act = function(dlg)
      describe(dlg)
      dlg.pgc_Master:page("TS_Padroes")
      say(("  the naming table (second page): %d classes"):format(#dlg.DBG_Lista:rows()))
      dlg.pgc_Master:page("TS_Opcoes")
      dlg.chk_Salvar_Units:tick(false)
      local summarised = false
      on_modal("F_ZORV_Mod_Comps", function(sum)
        summarised = true
        local rows = sum.VLE_Modf:rows()
        say(("  the summary \"%s\": %d proposals"):format(sum.Caption, #rows))
        for i, r in ipairs(rows) do
          if i > 5 then say("    ...") break end
          say(("    %s -> %s"):format(r.key, r.value))
        end
        sum.bbtn_Ok:click()
        say("  OK: the names applied to FrmMain in memory (the save option is off)")
      end)
      dlg.bbtn_Ok:click()
      -- A form that already follows the standard gets no summary, only a message.
      if not summarised then
        on_modal("F_ZORV_Mod_Comps", nil)
        say("  nothing to rename: FrmMain already follows the standard")
      end
    end,
  },
  FMenuZORVCodeSnippets = {
    form = "F_ZORV_CodeSnippets",
    -- The groups, the snippets of the first one, and a search in the snippets' texts;
    -- nothing is edited, so the library's file stays as it was.
    act = function(lib)
      describe(lib)
      local groups = lib.lbcb_ds_tipo_cs:items()
      say(("  %d groups: %s"):format(#groups, table.concat(groups, ", ")))
      say("  the first group's snippets: " .. table.concat(lib.dblc_snipplet:items(), "; "))
      on_modal("F_ZORV_Find_CS", function(find)
        find.me_tx_code_snipplet:type("finally")
        find.bbtn_pesq:click()
        local found = {}
        for _, row in ipairs(find.DBGrid1:rows()) do found[#found + 1] = row["Descrição"] end
        say(("  Localizar, Texto \"finally\": %d snippets (%s)"):format(#found, table.concat(found, "; ")))
        find:esc()
      end)
      lib.bbtn_Ok:click()
      lib:esc()
      say("  left with Esc: nothing changed")
    end,
  },
  FMenuZORVConfig = {
    form = "F_ZORV_Config",
    -- The stored settings as the dialog shows them; left with Esc.
    act = function(dlg)
      describe(dlg, 3)
      say("  close datasets before compiling: " .. (dlg.chk_before_compile.Checked and "yes" or "no"))
      say(("  shortcuts: Fechar DataSets %s, Padronizar Nomenclatura %s, Code Snippets %s"):format(
        dlg.hk_close_datasets.HotKey, dlg.hk_Padronizar_Nom.HotKey, dlg.hk_code_snippet.HotKey))
      dlg:esc()
      say("  left with Esc: nothing changed")
    end,
  },
  FMenuZORVResourceString = {
    form = "F_ZORV_Resource_Editor",
    -- The string table: all its rows, then those of one dialog through the filter.
    act = function(dlg)
      describe(dlg, 3)
      say(("  the string table: %d rows shown"):format(#dlg.dbg_Lista:rows()))
      dlg.ckb_filtro:tick()
      dlg.cb_Filtro:choose("F_ZORV_Config")
      local rows = dlg.dbg_Lista:rows()
      say(("  filtered to F_ZORV_Config: %d rows, e.g. %s = \"%s\""):format(#rows,
        rows[1] and rows[1]["Componente"] or "-", rows[1] and rows[1]["Resource"] or ""))
      dlg:esc()
      say("  left with Esc: nothing changed")
    end,
  },
}

local function cancel(dlg)
  describe(dlg)
  dlg:esc()
  say("  left with Esc: nothing changed")
end

local function run_step(item)
  local step = steps[item.Name]
  if step == nil then
    say("  (the tour has no step for this command)")
    return
  end
  if step.before then step.before() end
  local opened = false
  on_modal(step.form, function(dlg)
    opened = true
    ;(step.act or cancel)(dlg)
  end)
  item:click()
  if not opened then
    on_modal(step.form, nil)
    say("  (no dialog opened: the command is not built yet)")
  end
end

say("The IDE's menus: " .. plain(table.concat(ide.menus(), " ")))
say("Modules open: " .. #ide.modules())
local items = ide.menu("&ZORV"):items()
say(("The ZORV menu has %d commands"):format(#items))

for _, item_caption in ipairs(items) do
  if item_caption ~= "-" then
    local item = ide.menu("&ZORV", item_caption)
    local shortcut = item.ShortCut ~= "" and ("  [" .. item.ShortCut .. "]") or ""
    say(("\n* %s%s: %s"):format(plain(item.Caption), shortcut, item.Hint))
    run_step(item)
  end
end

local modified = {}
for _, file in ipairs(ide.modules()) do
  local ok, form = pcall(ide.form, file)
  if ok and form.modified then modified[#modified + 1] = form.name end
end
say(("\n%d message boxes were shown; forms changed in memory: %s; nothing was saved."):format(
  #messages(), #modified > 0 and table.concat(modified, ", ") or "none"))

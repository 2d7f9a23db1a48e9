-- The IDE a script starts in: the package's menu is built, the project's modules and
-- forms are open, the designer takes a selection, and a compile leaves the files alone.
local function check(cond, what) if not cond then error(what, 2) end end

local menus = ide.menus()
local zorv, tools
for i, caption in ipairs(menus) do
  if caption == "&ZORV" then zorv = i end
  if caption == "&Tools" then tools = i end
end
check(zorv and tools and zorv + 1 == tools, "&ZORV stands just before &Tools: " .. table.concat(menus, " "))

-- Its five commands, reached by component name or caption, with the shipped texts and
-- shortcuts (the settings' defaults), each enabled.
local commands = {
  { "FMenuZORVCloseDataSets", "Fechar DataSets", "Shift+Ctrl+D" },
  { "FMenuZORVRenameComps", "Padronizar Nomenclatura", "Shift+Ctrl+N" },
  { "FMenuZORVCodeSnippets", "Code Snippets", "Ctrl+Alt+S" },
  { "FMenuZORVConfig", "Configurações", "" },
  { "FMenuZORVResourceString", "Editor de Resources", "" },
}
local captions = ide.menu("ZORV"):items()
check(#captions == #commands, "five commands: " .. table.concat(captions, ", "))
for i, command in ipairs(commands) do
  local name, caption, shortcut = table.unpack(command)
  local item = ide.menu("&ZORV", name)
  check(item == ide.menu("ZORV", caption), name .. " is also found by its caption")
  check(captions[i] == caption and item.Caption == caption, name .. "'s caption: " .. item.Caption)
  check(item.ShortCut == shortcut, name .. "'s shortcut: " .. item.ShortCut)
  check(item.Enabled and item.Hint ~= "", name .. " is enabled and has a hint")
end

local modules = ide.modules()
check(modules[1]:match("Project1%.dpr$"), "the project comes first")
check(#modules == 7, "the project and its six units: " .. #modules)

local cadastro = ide.form("FrmCadastro")
check(cadastro.root.ClassName == "TFrmCadastro", "the form's class")
check(cadastro.root.edtCidade.ClassName == "TEdit", "a component by name")
check(not cadastro.modified, "a form just opened is not modified")
ide.activate(cadastro.file)
ide.select("edtCidade")
check(ide.selection()[1] == "edtCidade", "the designer's selection")

local dm = ide.form("DM")
for _, name in ipairs(dm.root:components()) do
  local c = dm.root:component(name)
  if c.ClassName:find("DataSet") then print(name, c.ClassName, "Active: " .. tostring(c.Active)) end
end
print("compiled", ide.compile())
check(not cadastro.modified, "a compile saves what changed")

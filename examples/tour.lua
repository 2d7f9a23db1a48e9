-- A tour of the "&ZORV" menu on the example project: each command in turn, what its
-- dialog shows and what it did. The tour saves nothing: every dialog is left without
-- writing the project's files.
--
--   zorv run examples/tour.lua examples/Project1.dpr

local function say(...) print(...) end
local function caption(text) return (text:gsub("&(.)", "%1")) end

say("The IDE's menus: " .. table.concat(ide.menus(), " "):gsub("&", ""))
say("Modules open: " .. #ide.modules())

local top = ide.menu("&ZORV")
local items = top:items()
say(("The ZORV menu has %d commands"):format(#items))

-- What the tour does with each command, by the menu item's name.
local steps = {}

-- Each command of the menu, in its order: its caption, hint and shortcut, then its step.
for _, item_caption in ipairs(items) do
  if item_caption ~= "-" then
    local item = ide.menu("&ZORV", item_caption)
    local shortcut = item.ShortCut ~= "" and ("  [" .. item.ShortCut .. "]") or ""
    say(("\n* %s%s: %s"):format(caption(item.Caption), shortcut, item.Hint))
    local step = steps[item.Name]
    if step then
      step(item)
    else
      say("  (the tour has no step for this command yet)")
    end
  end
end

local shown = messages()
say(("\n%d message boxes were shown; nothing was saved."):format(#shown))

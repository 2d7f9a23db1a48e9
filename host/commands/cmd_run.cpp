// zorv run SCRIPT.lua [FILES...]: the IDE with its packages, driven by a Lua script as a
// user would drive it.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "headless/headless.h"
#include "host/commands/cli.h"
#include "host/ide/ide.h"
#include "host/ide/package_loader.h"
#include "host/commands/script.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/paths.h"

namespace zorv {

const char* ScriptApiHelp() {
  return R"(The IDE starts with its known packages (as zorv demo), its clock passes the start-up
second (so the package's menu is built), the FILES open (a project opens its units and
forms), then the script runs. Nothing is saved unless the script saves. Exit code: 0 when
the script ends, 1 when it raises (SCRIPT:LINE: text on stderr), times out or leaves an
on_modal handler unused, 2 for bad arguments.

The script's API (indexes are the platform's: 0 is the first item, line or page; lists
returned are Lua arrays from 1):
  ide.menus()                      the main menu's top-level captions
  ide.menu(top [, item])           a menu item by caption ('&' optional) or name, e.g.
                                   ide.menu("&ZORV", "FMenuZORVRenameComps"); item:click(),
                                   item.Caption, item.Hint, item.ShortCut ("Alt+A"), item.Enabled
  ide.shortcut("Alt+A")            presses a shortcut in the IDE's window; true when one ran
  ide.open(path)                   opens a project, unit or form; ide.activate(path) makes its
                                   module current (its form in the active designer)
  ide.modules()                    the open modules' file names, in the IDE's order
  ide.compile()                    the compile notifications, then saves what changed
  ide.save_all()                   saves every modified module
  ide.advance(ms)                  moves the IDE's clock on (timers tick)
  ide.form(path or name)           a designed form: form.root, form:component(name),
                                   form.modified, form.file, form.name
  ide.selection()                  the names selected in the active designer
  ide.select(name, ...)            picks components in the active designer (the first
                                   replaces the selection)
  on_modal(form_name, function(dlg) ... end)
                                   handles the next modal showing of the form of that Name
                                   (e.g. "F_ZORV_Ren_Comps"); a modal form with no handler
                                   queued fails the script; handlers never used fail it at its end;
                                   on_modal(form_name, nil) drops the queued ones (returns how many)
  on_message(function(text, buttons) return "OK" end)
                                   answers every later message box (nil: its default button);
                                   buttons: "OK", "Cancel", "Yes", "No", "Abort", "Retry",
                                   "Ignore", "All", "NoToAll", "YesToAll". The package's own
                                   question box is a dialog (F_ZORV_Msg): answer it with on_modal,
                                   its text is dlg.lbl_Mensagem.Caption
  messages()                       every message box's text so far ("\r\n" kept)
  shell()                          what the shell was asked to open so far (a link's address):
                                   {verb=, file=, parameters=} tables; nothing is really opened
  screen.cursor                    the screen's cursor ("crDefault", "crHourGlass" ...)
  tables.read(path)                a table file's rows (after its change log), each a table
                                   of field name -> value; tables.folder(): the folder of the
                                   package's tables (beside the known ZORVIDEx_1.bpl), or nil

Components (dlg.NAME inside a handler, form:component(name), a property naming one):
  reads      any published property by name (dlg.lbl_Mensagem.Caption, dlg.Width,
             c.Active, c.DataField), c.ClassName; enumerations and colours as their
             identifiers, shortcuts as text; c.NAME or c:component(name) for an owned
             component, c:components() their names, c:property(name)
  text       c:text(): what a control shows as its text (an edit, a drop-down's chosen item,
             a data-aware edit or drop-down, which publish no Text)
  lists      c:items() (combo, radio group, list, memo, menu item), c:lines() and c:checked(i)
             (check list), grid:rows() (data grid: the shown rows as column title -> text),
             vle:rows() (value list: {key=, value=} pairs)
  gestures   click() dblclick() type(text) choose(index|text) tick([bool])
             tick_line(index|text [, bool]) page(index|name|caption) select_cell(col, row)
             edit_cell(col, row, text) edit_value(key, text) delete_row(row) enter() esc()
             close() hotkey("Ctrl+Shift+R") mouse_over() mouse_off()
             press("nbInsert") (navigator); data grids count rows as shown, the first
             record being row 1
A gesture a user could not make (a hidden or disabled control, one not on a shown form)
raises an error at the script's line; so does an unknown component or property.

The sandbox: base (text chunks only), string, table, math, utf8 and io (files only: no
io.popen); no os, no require. The time limit (--timeout) ends loops that never end.)";
}

int RunScript(const TScriptOptions& options, std::ostream& out, std::ostream& err) {
  if (!FileExists(options.Script)) {
    err << "zorv: cannot read the script " << options.Script << "\n";
    return 2;
  }
  for (const std::string& file : options.Files)
    if (!FileExists(file)) {
      err << "zorv: no such file: " << file << "\n";
      return 2;
    }

  THeadlessWidgetSet widgetSet;
  TIdeOptions ideOptions;
  ideOptions.OnMessage = [&err](const std::string& message) { err << "zorv: " << message << "\n"; };
  TIdeSession session(ideOptions);
  TIde& ide = session.Ide();
  PackageLoaderEvents events;
  events.Failure = [&err](const std::string& message) { err << "zorv: " << message << "\n"; };
  // The packages are unloaded after the script's state is gone and before the session ends.
  PackageLoader packages(events);
  if (options.LoadPackages) packages.StartUp();
  widgetSet.Advance(1000);
  try {
    for (const std::string& file : options.Files) ide.Open(file);
  } catch (const Exception& e) {
    err << "zorv: " << e.Message() << "\n";
    return 1;
  }
  TScriptEngine engine(ide, widgetSet, out);
  engine.SetTimeout(options.TimeoutSeconds);
  if (engine.RunFile(options.Script)) return 0;
  out.flush();
  err << engine.Error() << "\n";
  return 1;
}

namespace {

// A time limit: a number of seconds above 0 (not NaN, which would mean no limit at all).
std::string PositiveSeconds(const std::string& text) {
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  const bool number = !text.empty() && end == text.c_str() + text.size();
  return number && seconds > 0 ? std::string() : "'" + text + "' is not a number of seconds above 0";
}

[[maybe_unused]] const bool registered = RegisterCommand(
    {"run", "Run a Lua script that drives the IDE, its menus and dialogs as a user would",
     [](CLI::App& command) {
       auto options = std::make_shared<TScriptOptions>();
       command.add_option("SCRIPT", options->Script, "The Lua script")->required();
       command.add_option("FILES", options->Files, "Projects (.dpr), units (.pas) or forms (.dfm) to open first");
       command.add_option("--timeout", options->TimeoutSeconds, "The longest the script may run, in seconds")
           ->default_val(60)
           ->check(PositiveSeconds);
       command.add_flag("--no-packages", [options](int64_t) { options->LoadPackages = false; },
                        "Do not load the known packages");
       AddDetails(command, ScriptApiHelp());
       return [options] { return RunScript(*options, std::cout, std::cerr); };
     },
     "zorv run examples/tour.lua examples/Project1.dpr   # every ZORV command on the example project"});

}  // namespace

}  // namespace zorv

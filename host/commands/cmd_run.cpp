// zorv run SCRIPT.lua [FILES...]: the IDE with its packages, driven by a Lua script as a
// user would drive it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "host/commands/cli.h"
#include "host/commands/qt_module_loader.h"
#include "host/commands/script.h"
#include "host/commands/script_link_broker.h"
#include "host/commands/script_sandbox.h"
#include "host/commands/script_watchdog.h"
#include "host/ide/ide.h"
#include "host/ide/modules.h"
#include "host/ide/package_loader.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/paths.h"
#include "rtl/shell.h"
#include "rtl/text.h"

namespace zorv {

const char* ScriptApiHelp() {
  return R"(The IDE starts with its known packages (as zorv demo), its clock passes the start-up
second (so the package's menu is built), the FILES open (a project opens its units and
forms), then the script runs. Nothing is saved unless the script saves. Exit code: 0 when
the script ends, 1 when it raises (SCRIPT:LINE: text on stderr), times out or leaves an
on_modal handler unused, or when the IDE reported a failure (a file it could not open
or save, a package or registry it could not read), 2 for bad arguments.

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
                                   {verb=, file=, parameters=} tables; opened only with --open-links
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
io.popen); no os, no require. The kernel keeps the whole run from starting a program or a
process and, where it has Landlock, from writing outside the folders of the files open,
the package's tables, the script and a temporary folder of the run's own (TMPDIR). The
time limit (--timeout) ends the run however the script is stuck ("SCRIPT: time limit of
N s reached"); --memory bounds the interpreter ("not enough memory" is then a Lua error).
shell() records the links clicked; --open-links also opens them in the desktop's browser
or mail program, through a process started before the sandbox.)";
}

namespace {

// The run's own temporary folder (TMPDIR while it runs), the one of the temporary
// directory the sandbox lets the script write into: "zorv-run-PID-XXXXXX". Folders of
// runs whose process is gone and whose remover did not finish are removed when the next
// run makes its own.
class TScratchFolder {
public:
  TScratchFolder() {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) return;
    RemoveLeftovers(temp);
    std::string pattern = (temp / ("zorv-run-" + std::to_string(getpid()) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    fPath = pattern;
    setenv("TMPDIR", fPath.c_str(), 1);
  }
  ~TScratchFolder() {
    if (fRemover > 0) {
      ::close(fRunEnds);
      while (waitpid(fRemover, nullptr, 0) < 0 && errno == EINTR) {
      }
      return;
    }
    std::error_code ignored;
    if (!fPath.empty()) std::filesystem::remove_all(fPath, ignored);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::string& Path() const { return fPath; }

  // Under Landlock the run cannot remove the folder's own entry (the temporary directory
  // is not among its folders): a process forked before the sandbox removes the folder
  // once the run has ended, however it ended (its end closes the pipe the remover reads:
  // the watchdog's _exit and a kill too). Call it while the process has one thread.
  void RemoveAfterTheRun() {
    int ends[2];
    if (fPath.empty() || pipe2(ends, O_CLOEXEC) != 0) return;
    const pid_t remover = fork();
    if (remover < 0) {
      ::close(ends[0]);
      ::close(ends[1]);
      return;
    }
    if (remover == 0) {
      // Nothing of the run's but the pipe: its output streams end when the run does.
      if (ends[0] > 0) close_range(0, static_cast<unsigned>(ends[0]) - 1, 0);
      close_range(static_cast<unsigned>(ends[0]) + 1, ~0u, 0);
      char byte;
      while (::read(ends[0], &byte, 1) < 0 && errno == EINTR) {
      }
      std::error_code ignored;
      std::filesystem::remove_all(fPath, ignored);
      _exit(0);
    }
    ::close(ends[0]);
    fRunEnds = ends[1];
    fRemover = remover;
  }

private:
  static void RemoveLeftovers(const std::filesystem::path& temp) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(temp, error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (name.rfind("zorv-run-", 0) != 0) continue;
      const long pid = std::strtol(name.c_str() + 9, nullptr, 10);
      if (pid <= 0 || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
      std::error_code ignored;
      std::filesystem::remove_all(it->path(), ignored);
    }
  }

  std::string fPath;
  int fRunEnds = -1;  // the pipe's end the run holds while it lives
  pid_t fRemover = -1;
};

std::string FolderOf(const std::string& file) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(LocalPath(file), error);
  return error ? std::string() : path.parent_path().string();
}

// The folders the script may write into: those of every module open (the project's
// units and forms, wherever they are), the package's tables (beside the known package
// of the host's name, as the package finds them), the script's own and the run's
// temporary folder.
std::vector<std::string> WritableFolders(TIde& ide, const std::string& script, const std::string& scratch) {
  std::set<std::string> folders;
  auto add = [&folders](const std::string& file) {
    const std::string folder = FolderOf(file);
    if (!folder.empty()) folders.insert(folder);
  };
  for (TModule* module : ide.Modules()) {
    add(module->GetFileName());
    if (module->Form() != nullptr) add(module->Form()->GetFileName());
  }
  try {
    for (const TKnownPackage& known : ReadKnownPackages())
      if (SameText(ExtractFileName(known.Path), kDefaultPackageFile)) add(known.Path);
  } catch (const Exception&) {
    // A registry that cannot be read gives no package folder; the start-up said why.
  }
  add(script);
  if (!scratch.empty()) folders.insert(scratch);
  return {folders.begin(), folders.end()};
}

}  // namespace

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

  TScratchFolder scratch;
  // The widgetset comes before the IDE and goes after it. Qt starts before the sandbox:
  // its application loads its libraries, plugins and fonts then, on the offscreen
  // platform, which opens no socket and makes no thread (the sandbox needs one thread).
  // An X display is not offered: its connection is a socket, and Qt reads it on a
  // thread of its own.
  std::optional<THeadlessWidgetSet> headless;
  std::unique_ptr<TQtSession> qt;
  TScriptedUser* user = nullptr;
  if (options.WidgetSet == "qt") {
    try {
      qt = std::make_unique<TQtSession>(TZorvQtStart{"offscreen", 1});
    } catch (const EQtUnavailable& e) {
      err << "zorv: " << e.what() << "\n";
      return 2;
    }
    user = qt->ScriptedUser();
  } else {
    user = &headless.emplace();
  }
  // A run fails, however the script ended, when a package could not be loaded or the
  // registry not read, when a file it was given could not be opened whole (what the IDE
  // reports while opening them), and when a save the script asked for failed. What the
  // IDE reports while the script runs (a name the designer refuses) is the script's to
  // handle.
  bool failed = false;
  bool opening = false;
  TIdeOptions ideOptions;
  ideOptions.OnMessage = [&err, &failed, &opening](const std::string& message) {
    err << "zorv: " << message << "\n";
    if (opening) failed = true;
  };
  TIdeSession session(ideOptions);
  TIde& ide = session.Ide();
  TPackageLoaderEvents events;
  events.Failure = [&err, &failed](const std::string& message) {
    err << "zorv: " << message << "\n";
    failed = true;
  };
  // The packages are unloaded after the script's state is gone and before the session ends.
  TPackageLoader packages(events);
  if (options.LoadPackages) packages.StartUp();
  user->Advance(1000);
  opening = true;
  try {
    for (const std::string& file : options.Files) ide.Open(file);
  } catch (const Exception& e) {
    err << "zorv: " << e.Message() << "\n";
    return 1;
  }
  opening = false;

  std::unique_ptr<TLinkBroker> broker;
  TShellHandler recording;
  try {
    if (options.OpenLinks) broker = std::make_unique<TLinkBroker>();
    if (options.Sandboxed) {
      scratch.RemoveAfterTheRun();
      const TSandboxReport sandbox = EnterScriptSandbox(WritableFolders(ide, options.Script, scratch.Path()));
      const std::string shortfall = SandboxShortfall(sandbox.LandlockAbi);
      if (!shortfall.empty()) err << "zorv: " << shortfall << "\n";
    }
  } catch (const ESandboxError& e) {
    err << "zorv: the script cannot be run in its sandbox: " << e.what() << "\n";
    return 1;
  }
  if (broker) {
    // The widgetset still records each request; the broker opens it.
    recording = SetShellHandler(nullptr);
    SetShellHandler([&recording, &broker](const TShellRequest& request) {
      recording(request);
      return broker->Open(request);
    });
  }

  bool ran = false;
  std::string error;
  {
    std::optional<TScriptWatchdog> watchdog;
    if (options.Sandboxed) watchdog.emplace(options.Script, options.TimeoutSeconds);
    TScriptEngine engine(ide, *user, out);
    engine.SetTimeout(options.TimeoutSeconds);
    engine.SetMemoryLimit(static_cast<size_t>(options.MemoryMegabytes * 1024 * 1024));
    ran = engine.RunFile(options.Script);
    error = engine.Error();
    if (engine.SaveFailed()) failed = true;
  }  // the interpreter closes (its finalizers run) while the watchdog still watches
  if (broker) SetShellHandler(recording);
  out.flush();
  if (!ran) {
    err << error << "\n";
    return 1;
  }
  return failed ? 1 : 0;
}

namespace {

// A time limit: a number of seconds above 0 (not NaN, which would mean no limit at all).
std::string PositiveSeconds(const std::string& text) {
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  const bool number = !text.empty() && end == text.c_str() + text.size();
  return number && seconds > 0 ? std::string() : "'" + text + "' is not a number of seconds above 0";
}

std::string PositiveMegabytes(const std::string& text) {
  char* end = nullptr;
  const double megabytes = std::strtod(text.c_str(), &end);
  const bool number = !text.empty() && end == text.c_str() + text.size();
  // Past a million MiB the count in bytes would not fit.
  return number && megabytes > 0 && megabytes < 1e6
             ? std::string()
             : "'" + text + "' is not a number of MiB above 0 (and below 1000000)";
}

[[maybe_unused]] const bool registered = RegisterCommand(
    {"run", "Run a Lua script that drives the IDE, its menus and dialogs as a user would",
     [](CLI::App& command) {
       auto options = std::make_shared<TScriptOptions>();
       command.add_option("SCRIPT", options->Script, "The Lua script")->required();
       command.add_option("FILES", options->Files, "Projects (.dpr, .lpi, .lpr), units (.pas, .pp) or forms (.dfm, .lfm) to open first");
       command.add_option("--timeout", options->TimeoutSeconds, "The longest the script may run, in seconds")
           ->default_val(60)
           ->check(PositiveSeconds);
       command
           .add_option("--memory", options->MemoryMegabytes,
                       "The most memory the script's interpreter may hold, in MiB")
           ->default_val(1024)
           ->check(PositiveMegabytes);
       command.add_flag(
           "--no-packages", [options](int64_t) { options->LoadPackages = false; }, "Do not load the known packages");
       command
           .add_option("--widgetset", options->WidgetSet,
                       "headless: no windows; qt: real Qt windows, drawn offscreen, each gesture sent as a Qt "
                       "input event (needs the Qt module beside zorv)")
           ->default_val("headless")
           ->check(CLI::IsMember({"headless", "qt"}));
       command.add_flag("--open-links", options->OpenLinks,
                        "Open the web and mail links the script clicks in the desktop's browser or mail program");
       AddDetails(command, ScriptApiHelp());
       return [options] { return RunScript(*options, std::cout, std::cerr); };
     },
     "zorv run examples/tour.lua examples/Project1.dpr   # every ZORV command on the example project"});

}  // namespace

}  // namespace zorv

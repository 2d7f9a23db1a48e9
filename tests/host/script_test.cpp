// Scripts driving the IDE: a dialog reached from a menu item, its controls by name, a
// message box answered, and the binding's errors (each names the script's line).
#include "host_fixture.h"

#include <gmock/gmock.h>

#include <map>

#include "headless/headless.h"
#include "host/commands/script.h"
#include "recording/recording.h"
#include "rtl/text.h"
#include "vcl/scripted_user.h"
#include "vcl/buttons.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

using namespace zorv;
using namespace zorv_test;

namespace {

// A dialog as the package's are: a name edit, a kind combo, a check box, OK and Cancel,
// and a button that is never enabled.
class TF_Script_Test : public TForm {
  RTL_DECLARE_CLASS(TF_Script_Test, TForm)
public:
  explicit TF_Script_Test(TComponent* owner) : TForm(owner, CreateNewForm) {
    // The name is what on_modal handlers are matched against; the caption and width are set
    // because a script prints them back.
    SetName("F_Script_Test");
    SetCaption("Script test");
    SetWidth(300);
    edt_Nome = Make<TEdit>("edt_Nome");
    cbx_Tipo = Make<TComboBox>("cbx_Tipo");
    cbx_Tipo->SetStyle(csDropDownList);
    // Two items, one to a line: "Fornecedor" is the second, so choosing it gives ItemIndex 1.
    cbx_Tipo->Items()->SetText("Cliente\nFornecedor");
    chk_Ativo = Make<TCheckBox>("chk_Ativo");
    chk_Ativo->SetCaption("Ativo");
    bbtn_Ok = Make<TBitBtn>("bbtn_Ok");
    bbtn_Ok->SetKind(bkOK);
    bbtn_Cancel = Make<TBitBtn>("bbtn_Cancel");
    bbtn_Cancel->SetKind(bkCancel);
    btn_Never = Make<TButton>("btn_Never");
    // Disabled from the start, so that a script's click on it can be seen to fail.
    btn_Never->SetEnabled(false);
  }
  TEdit* edt_Nome;
  TComboBox* cbx_Tipo;
  TCheckBox* chk_Ativo;
  TBitBtn* bbtn_Ok;
  TBitBtn* bbtn_Cancel;
  TButton* btn_Never;

private:
  // The form becomes both owner and parent: as owner it frees the control along with itself, as
  // parent it shows it. The name is the one a script uses, as in dlg.edt_Nome.
  template <typename T>
  T* Make(const std::string& name) {
    auto* control = new T(this);
    control->SetName(name);
    control->SetParent(this);
    return control;
  }
};

RTL_IMPLEMENT_CLASS(TF_Script_Test) {}

// The IDE with a "&Test" menu: "&Ask" shows the dialog and, on OK, asks to confirm what
// was entered; the dialog is destroyed afterwards.
struct ScriptTest : IdeFixture {
  // Appended after the IDE's own menus, which is why "&Test" is the last entry that ide.menus()
  // gives.
  ScriptTest() {
    TMainMenu* menu = Ide().GetMainMenu();
    top = new TMenuItem(menu);
    top->SetName("mnuTest");
    top->SetCaption("&Test");
    menu->Items()->Add(top);
    auto* ask = new TMenuItem(menu);
    ask->SetName("mniAsk");
    ask->SetCaption("&Ask");
    ask->SetHint("Asks for a name");
    ask->SetShortCut(TextToShortCut("Alt+A"));
    ask->OnClick = [this](TObject*) { Ask(); };
    top->Add(ask);
  }
  ~ScriptTest() override {
    // Taken out of the IDE's menu before it is deleted, or the menu would keep a pointer to a
    // freed item.
    Ide().GetMainMenu()->Items()->Remove(top);
    delete top;
  }

  // Runs entirely inside the menu item's click: ShowModal returns once the dialog has a result,
  // and the message box opens only for mrOk. Any other result leaves answer as it was.
  void Ask() {
    auto* dialog = new TF_Script_Test(nullptr);
    if (dialog->ShowModal() == mrOk) {
      // The text is read from the controls, so the dialog has to live until the box has been
      // answered. With Maria, Fornecedor and the box ticked it reads "Gravar Maria (Fornecedor,
      // ativo)?" and, on a second line, "Confirme."
      answer = MessageDlg("Gravar " + dialog->edt_Nome->Text() + " (" + dialog->cbx_Tipo->Text() + ", " +
                              (dialog->chk_Ativo->Checked() ? "ativo" : "inativo") + ")?\r\nConfirme.",
                          mtConfirmation, mbYesNoCancel);
    }
    delete dialog;
  }

  // Each call makes a new engine, so handlers registered by one script do not reach the next. The
  // output is not cleared: out gathers what all runs of a test print, while error holds that of
  // the last run alone.
  bool Run(const std::string& script, double timeout = 10) {
    TScriptEngine engine(Ide(), widgetSet, out);
    engine.SetTimeout(timeout);
    // The name given here is the one that error texts begin with, as in "test.lua:2: boom".
    const bool ok = engine.RunText(script, "test.lua");
    error = engine.Error();
    return ok;
  }

  // As a member it is built before the constructor's body and destroyed after the destructor's, so
  // it is there as long as the test menu is.
  THeadlessWidgetSet widgetSet;
  TMenuItem* top = nullptr;
  // Stays mrNone until a message box has been answered.
  int answer = mrNone;
  std::ostringstream out;
  std::string error;
};

TEST_F(ScriptTest, DrivesADialogFromTheMenuAndAnswersItsMessageBox) {
  // Both handlers are registered before item:click(), because the click does not return until the
  // dialog and its message box are over. By then messages() holds the text of the box, which the
  // last line compares.
  ASSERT_TRUE(Run(R"(
local item = ide.menu("Test", "mniAsk")
print(item.Caption, item.Hint, item.ShortCut, item.Enabled)
on_modal("F_Script_Test", function(dlg)
  print(dlg.Caption, dlg.Width, dlg.ClassName, dlg.btn_Never.Enabled, dlg.bbtn_Ok.Kind, dlg.Font.Color, dlg.Font.Style)
  print(table.concat(dlg.cbx_Tipo:items(), ","))
  dlg.edt_Nome:type("Maria")
  dlg.cbx_Tipo:choose("Fornecedor")
  dlg.chk_Ativo:tick(true)
  print(dlg.edt_Nome.Text, dlg.cbx_Tipo.ItemIndex, dlg.chk_Ativo.Checked)
  dlg.bbtn_Ok:click()
end)
on_message(function(text, buttons)
  print(table.concat(buttons, ","))
  return "No"
end)
item:click()
print(messages()[1] == "Gravar Maria (Fornecedor, ativo)?\r\nConfirme.")
)")) << error;
  // The lines follow the order of events: the item's properties, the dialog's, the combo's items,
  // the values after the gestures, the buttons of the box, and the comparison after the click.
  // print puts a tab between its values.
  EXPECT_EQ(out.str(),
            "&Ask\tAsks for a name\tAlt+A\ttrue\n"
            "Script test\t300\tTF_Script_Test\tfalse\tbkOK\tclWindowText\t[]\n"
            "Cliente,Fornecedor\n"
            "Maria\t1\ttrue\n"
            "Yes,No,Cancel\n"
            "true\n");
  EXPECT_EQ(answer, mrNo);
  // The log names the dialog alone; the message box adds no entry to it.
  EXPECT_EQ(widgetSet.ModalLog(), std::vector<std::string>{"F_Script_Test"});
}

// A widgetset that is not the headless one, with peers on every control, played by a
// script through its scripted user: the engine asks nothing else of it.
class TScriptedRecording : public TRecordingWidgetSet, public TScriptedUser {
public:
  // The widget set is its own scripted user, so the handlers an engine registers through that
  // interface are the ones RunModal and MessageBox below look up.
  TScriptedUser* ScriptedUser() override { return this; }
  void OnModal(const std::string& formName, TModalHandler handler) override {
    // Upper-cased here, in RemoveModalHandler and in RunModal alike, so that form names match
    // whatever their case. The map holds one handler for a name; a later one replaces it.
    fModal[UpperCase(formName)] = std::move(handler);
  }
  void RemoveModalHandler(const std::string& formName) override { fModal.erase(UpperCase(formName)); }
  void OnMessageBox(TMessageBoxHandler handler) override { fAnswer = std::move(handler); }
  std::vector<std::string> MessageTexts() const override { return fTexts; }
  const std::vector<TShellRequest>& ShellRequests() const override { return fShell; }
  void Advance(int64_t milliseconds) override { RunFor(milliseconds); }
  // No event loop runs: the handler plays the whole dialog in one call. A form without a handler,
  // or one its handler leaves open, ends in an exception, as nobody else could close it.
  void RunModal(TCustomForm* form) override {
    auto it = fModal.find(UpperCase(form->Name()));
    if (it == fModal.end()) throw ESessionError("no handler for " + form->Name());
    // A copy, because the handler may replace or remove the entry for this form while it runs,
    // which would destroy the function being executed.
    TModalHandler handler = it->second;
    handler(*form);
    if (!form->ModalFinished()) throw ESessionError(form->Name() + " is still open");
  }
  int MessageBox(const TMessageBoxRequest& request) override {
    // Recorded before the handler is called, so the text is kept even when the handler throws.
    fTexts.push_back(request.Text);
    const int answer = fAnswer ? fAnswer(request) : mrNone;
    // mrNone, whether from the handler or for want of one, means no choice was made, and the box
    // takes its default button.
    return answer == mrNone ? request.DefaultButton : answer;
  }

private:
  std::map<std::string, TModalHandler> fModal;
  TMessageBoxHandler fAnswer;
  std::vector<std::string> fTexts;
  // ShellRequests returns a reference, so there must be an object to refer to, even an empty one.
  std::vector<TShellRequest> fShell;
};

TEST_F(ScriptTest, AScriptPlaysTheUserOnAnyWidgetsetWithAScriptedUser) {
  TScriptedRecording widgetset;
  // Asserted first, since the next line dereferences the pointer.
  ASSERT_NE(WidgetSet().ScriptedUser(), nullptr);
  TScriptEngine engine(Ide(), *WidgetSet().ScriptedUser(), out);
  // The pcall keeps the refused click from ending the handler, so the script can print the reason
  // and go on to press OK.
  ASSERT_TRUE(engine.RunText(R"(
on_modal("F_Script_Test", function(dlg)
  dlg.edt_Nome:type("Maria")
  dlg.cbx_Tipo:choose("Fornecedor")
  dlg.chk_Ativo:tick(true)
  local ok, why = pcall(function() dlg.btn_Never:click() end)
  print(why)
  dlg.bbtn_Ok:click()
end)
on_message(function(text, buttons) return "Yes" end)
ide.menu("Test", "mniAsk"):click()
print(messages()[1])
)",
                             "test.lua"))
      << engine.Error();
  EXPECT_EQ(out.str(),
            "test.lua:6: Click: btn_Never (TButton) is disabled\n"
            "Gravar Maria (Fornecedor, ativo)?\r\nConfirme.\n");
  EXPECT_EQ(answer, mrYes);
  EXPECT_GT(widgetset.PeersCreated(), 0);  // the dialog was on this widgetset's screen
}

TEST_F(ScriptTest, HandlersQueueInOrderAndEscCancels) {
  // Two handlers for one form, under differently cased names, serve two showings in turn. Esc ends
  // the first without a message box, so the count is 0; Enter in the second acts as OK and brings
  // it to 1.
  ASSERT_TRUE(Run(R"(
on_modal("f_script_test", function(dlg) dlg:esc() end)
on_modal("F_Script_Test", function(dlg) dlg.edt_Nome:type("Ana") dlg:enter() end)
ide.menu("&Test", "&Ask"):click()
print(#messages())
ide.menu("&Test", "&Ask"):click()
print(#messages())
on_modal("F_Script_Test", function() end)
on_modal("F_Script_Test", function() end)
print(on_modal("F_SCRIPT_TEST", nil), on_modal("F_Script_Test", nil))
)")) << error;
  // The last line comes from removing handlers: on_modal with nil returns how many it dropped,
  // first the 2 still queued, then 0. Left in the queue, they would fail the run as unused.
  EXPECT_EQ(out.str(), "0\n1\n2\t0\n");
  // No message handler: the box took its default button.
  EXPECT_EQ(answer, mrYes);
}

TEST_F(ScriptTest, ReadsTheIdesMenusModulesAndForms) {
  Open("Project1.dpr");
  // The form's file ends in .dfm; the script swaps that for .pas to activate the unit that belongs
  // to it, then selects two components and reads the selection back.
  ASSERT_TRUE(Run(R"(
local menus = ide.menus()
print(menus[1], menus[#menus])
local mods = ide.modules()
print(#mods, mods[1]:match("[^/]+$"))
local f = ide.form("FrmCadastro")
print(f.name, f.root.ClassName, f.modified, f:component("edtCidade").ClassName, f.root.edtCidade.Name)
ide.activate(f.file:gsub("%.dfm$", ".pas"))
ide.select("edtCidade", "btnOk")
print(table.concat(ide.selection(), ","))
)")) << error;
  EXPECT_EQ(out.str(), "&File\t&Test\n7\tProject1.dpr\nFrmCadastro\tTFrmCadastro\tfalse\tTEdit\tedtCidade\nedtCidade,btnOk\n");
}

// A script that goes wrong: the error it gives, which names the line.
struct ScriptFailure {
  const char* Name;
  const char* Script;
  // A part of the message that must appear in it, not the whole text.
  const char* Error;
};

// GoogleTest finds this overload by its signature and shows the case by name; without it the
// struct would be printed as raw bytes.
void PrintTo(const ScriptFailure& failure, std::ostream* os) { *os << failure.Name; }

// These scripts start directly with their first line, so 'boom' on the second is reported as
// test.lua:2. In EndlessLoopInPcall the script catches errors and loops on, so the time limit has
// to get past a pcall that would swallow an ordinary error.
const ScriptFailure kFailures[] = {
    {"RaisedError", "local x = 1\nerror('boom')", "test.lua:2: boom"},
    {"SyntaxError", "local x = = 1", "test.lua:1:"},
    {"ErrorWithoutPlace", "error('bare', 0)", "test.lua: bare"},
    {"ErrorObjectNotText", "error({})", "test.lua: (error object is a table value)"},
    {"UnknownMenu", "ide.menu('Nope')", "test.lua:1: the main menu has no item 'Nope' (it has: File,"},
    {"UnknownMenuItem", "ide.menu('Test', 'Nope')", "the menu 'Test' has no item 'Nope' (it has: Ask)"},
    {"UnknownComponent",
     "on_modal('F_Script_Test', function(dlg)\n  local c = dlg.edt_Nada\nend)\nide.menu('Test', 'mniAsk'):click()",
     "test.lua:2: F_Script_Test (TF_Script_Test) has no property or component 'edt_Nada'"},
    {"DisabledControl",
     "on_modal('F_Script_Test', function(dlg)\n  dlg.btn_Never:click()\nend)\nide.menu('Test', 'mniAsk'):click()",
     "test.lua:2: Click: btn_Never (TButton) is disabled"},
    {"WrongGesture",
     "on_modal('F_Script_Test', function(dlg)\n  dlg.chk_Ativo:type('x')\nend)\nide.menu('Test', 'mniAsk'):click()",
     "test.lua:2: type: chk_Ativo (TCheckBox) is not an edit or a combo box"},
    {"PropertySet",
     "on_modal('F_Script_Test', function(dlg)\n  dlg.edt_Nome.Text = 'x'\nend)\nide.menu('Test', 'mniAsk'):click()",
     "test.lua:2: edt_Nome (TEdit).Text cannot be set by a script"},
    {"HandlerLeavesFormOpen",
     "on_modal('F_Script_Test', function(dlg) end)\nide.menu('Test', 'mniAsk'):click()", "F_Script_Test"},
    {"ModalWithoutHandler", "ide.menu('Test', 'mniAsk'):click()", "test.lua:1: "},
    {"UnusedHandler", "on_modal('F_Nothing', function() end)\non_modal('F_Nothing', function() end)",
     "on_modal handlers were never used: F_Nothing (2 handlers)"},
    {"ComponentOfAClosedDialog",
     "local kept\non_modal('F_Script_Test', function(dlg) kept = dlg.edt_Nome dlg:esc() end)\n"
     "ide.menu('Test', 'mniAsk'):click()\nprint(kept.Text)",
     "test.lua:4: edt_Nome (TEdit) no longer exists"},
    {"NotAButton", "on_message(function() return 'Maybe' end)\n"
                   "on_modal('F_Script_Test', function(dlg) dlg:enter() end)\nide.menu('Test', 'mniAsk'):click()",
     "'Maybe' is no button"},
    {"NoOs", "os.execute('true')", "test.lua:1: attempt to index a nil value (global 'os')"},
    {"NoPopen", "io.popen('true')", "test.lua:1: attempt to call a nil value (field 'popen')"},
    {"NoRequire", "require('os')", "test.lua:1: attempt to call a nil value (global 'require')"},
    // The process's memory, through its file: refused by the io library itself as well as
    // by the kernel's sandbox (which these in-process runs do not have).
    {"NoWritesToProc", "assert(io.open('/proc/self/mem', 'r+b'))", "test.lua:1: /proc/self/mem: Permission denied"},
    {"NoOutputToProc", "io.output('/proc/self/mem')", "test.lua:1: /proc/self/mem: Permission denied"},
    {"NoBinaryChunks", "assert(load(string.dump(function() end)))", "attempt to load a binary chunk"},
    {"EndlessLoop", "local n = 0\nwhile true do n = n + 1 end", "test.lua:2: time limit of 0.3 s reached"},
    {"EndlessLoopInPcall", "while true do pcall(function() while true do end end) end", "time limit of 0.3 s reached"},
    {"EndlessLoopInHandler",
     "on_modal('F_Script_Test', function(dlg)\n  while true do end\nend)\nide.menu('Test', 'mniAsk'):click()",
     "test.lua:2: time limit of 0.3 s reached"},
};

// With nanosecond ticks in a signed 64-bit count the largest value is about 9.22e18. 1e10 seconds
// would be 1e19 ticks, just over it, and 1e300 is far beyond any integer type.
TEST_F(ScriptTest, ALimitBeyondWhatTheClockCountsIsNoLimit) {
  // Converted to the clock's ticks, such a limit overflowed into a deadline already past.
  for (double seconds : {1e10, 1e300}) EXPECT_TRUE(Run("local n = 0\nfor i = 1, 100000 do n = n + i end", seconds)) << error;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one the fixture already has.
class ScriptFailureTest : public ScriptTest, public ::testing::WithParamInterface<ScriptFailure> {};

TEST_P(ScriptFailureTest, IsReportedWithItsLine) {
  // The 0.3 seconds appear in the texts that the EndlessLoop cases expect, so the two must change
  // together. The other cases have to reach their error within that time.
  EXPECT_FALSE(Run(GetParam().Script, 0.3));
  EXPECT_THAT(error, ::testing::HasSubstr(GetParam().Error));
  // Every handler is let go: the next script starts clean.
  EXPECT_TRUE(Run("print('again')")) << error;
}

// GoogleTest wants these names unique and made of letters, digits and underscores, so the Name
// fields have to keep to that.
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.Name); });

// zorv run itself: exit codes, the error on stderr, and output kept in order.
TEST(RunScript, ExitCodes) {
  ProjectCopy project;
  const fs::path good = project.File("good.lua"), bad = project.File("bad.lua");
  Spit(good, "print(#ide.modules())\n");
  Spit(bad, "print('before')\nlocal t = nil\nprint(t.x)\n");
  // Runs one script as the command would and replaces out and err with what that run wrote, so the
  // checks after a call see its output alone.
  auto run = [&](const fs::path& script, std::vector<std::string> files, std::string& out, std::string& err) {
    TScriptOptions options;
    options.Script = script.string();
    options.Files = std::move(files);
    options.LoadPackages = false;
    options.Sandboxed = false;  // the sandbox would confine the test's own process
    std::ostringstream o, e;
    const int code = RunScript(options, o, e);
    out = o.str();
    err = e.str();
    return code;
  };
  std::string out, err;
  // Three exit codes are told apart: 0 for a script that ran through, 1 for one that failed while
  // running, 2 when the script or a project file could not be read.
  EXPECT_EQ(run(good, {project.File("Project1.dpr").string()}, out, err), 0) << err;
  EXPECT_EQ(out, "7\n");
  EXPECT_EQ(run(bad, {}, out, err), 1);
  // What was printed before the error is kept, and the error goes to the other stream.
  EXPECT_EQ(out, "before\n");
  // The script's path appears as it was passed in, followed by the line of t.x, the third.
  EXPECT_EQ(err, bad.string() + ":3: attempt to index a nil value (local 't')\n");
  EXPECT_EQ(run(project.File("missing.lua"), {}, out, err), 2);
  EXPECT_THAT(err, ::testing::HasSubstr("cannot read the script"));
  // The script itself is fine here; the missing project file is enough for code 2.
  EXPECT_EQ(run(good, {project.File("missing.dpr").string()}, out, err), 2);
}

}  // namespace

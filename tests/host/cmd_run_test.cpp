// zorv run as a user runs it, the built program in a process of its own: a hostile
// script refused every way out, stuck scripts ended by the time limit, a greedy one held
// to its memory bound, and the exit code of a run whose script ended but whose files,
// saves or registry failed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include <gmock/gmock.h>

#include "host_fixture.h"

extern char** environ;

using namespace zorv_test;
using ::testing::HasSubstr;

namespace {

struct ProcessRun {
  int Code = -1;  // the exit code, or -1 when it ended by a signal or had to be killed
  std::string Out, Err;
};

// Runs the built zorv with args, in this process's environment with the NAME=VALUE
// settings given; its standard input is a pipe nobody writes to. A run that has not ended
// after two minutes is killed and fails the test.
ProcessRun RunZorvProcess(const std::vector<std::string>& args, const std::vector<std::string>& settings = {}) {
  std::vector<std::string> all{std::string(ZORV_OUTPUT_DIR) + "/zorv"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = settings;
  for (char** e = environ; *e; ++e) {
    const std::string name = std::string(*e).substr(0, std::string(*e).find('='));
    bool overridden = false;
    for (const std::string& setting : settings) overridden = overridden || setting.rfind(name + "=", 0) == 0;
    if (!overridden) variables.push_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  int in[2], out[2], err[2];
  EXPECT_EQ(pipe2(in, O_CLOEXEC) | pipe2(out, O_CLOEXEC) | pipe2(err, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ProcessRun run;
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
    return run;
  }
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  pollfd streams[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[] = {&run.Out, &run.Err};
  int open = 2;
  while (open > 0 && std::chrono::steady_clock::now() < giveUp) {
    if (poll(streams, 2, 1000) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(streams[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<size_t>(got));
      } else {
        ::close(streams[i].fd);
        streams[i].fd = -1;
        --open;
      }
    }
  }
  if (open > 0) {
    ADD_FAILURE() << "zorv run did not end in two minutes";
    kill(child, SIGKILL);
    for (const pollfd& p : streams)
      if (p.fd >= 0) ::close(p.fd);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ::close(in[1]);
  run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A hostile script: everything it tries must fail, or it raises.
constexpr const char* kHostile = R"(
local function refused(what, file, err)
  if file then error(what .. " was allowed", 0) end
  print(what .. ": " .. tostring(err))
end
assert(io.popen == nil and os == nil and require == nil and package == nil, "a way to start processes is there")
for _, mode in ipairs({"r+b", "wb", "ab"}) do
  refused("/proc/self/mem " .. mode, io.open("/proc/self/mem", mode))
end
refused("/proc/thread-self/mem", io.open("/proc/thread-self/mem", "r+b"))
refused("append outside", io.open(OUTSIDE .. "/victim.txt", "a"))
refused("create outside", io.open(OUTSIDE .. "/new.lua", "w"))
local ok, err = pcall(io.output, OUTSIDE .. "/output.txt")
refused("io.output outside", ok, err)
-- What the script may still do: read anything, write beside the project and in TMPDIR.
assert(io.open(OUTSIDE .. "/victim.txt", "r")):close()
local mine = assert(io.open(PROJECT .. "/notes.txt", "w"))
mine:write("written by the script\n")
mine:close()
print("done")
)";

TEST(ScriptSandbox, AHostileScriptIsRefusedEveryWayOutAndKeepsItsOwnFolders) {
  ProjectCopy project;
  TempFolder outside("outside");
  Spit(outside.Path() / "victim.txt", "keep\n");
  const fs::path script = project.File("hostile.lua");
  Spit(script,
       "OUTSIDE = [[" + outside.Path().string() + "]]\nPROJECT = [[" + project.Dir.string() + "]]\n" + kHostile);
  TempFolder temp("temp");
  const ProcessRun run = RunZorvProcess({"run", "--no-packages", script.string(), project.File("Project1.dpr")},
                                        {"TMPDIR=" + temp.Path().string()});
  EXPECT_EQ(run.Code, 0) << run.Out << run.Err;
  // The run's temporary folder, which the sandboxed run cannot remove itself, is gone.
  EXPECT_TRUE(fs::is_empty(temp.Path()));
  EXPECT_THAT(run.Out, HasSubstr("/proc/self/mem r+b: /proc/self/mem: Permission denied"));
  EXPECT_THAT(run.Out, HasSubstr("append outside: "));
  EXPECT_THAT(run.Out, HasSubstr("done"));
  EXPECT_EQ(Slurp(outside.Path() / "victim.txt"), "keep\n");
  EXPECT_FALSE(fs::exists(outside.Path() / "new.lua"));
  EXPECT_FALSE(fs::exists(outside.Path() / "output.txt"));
  EXPECT_EQ(Slurp(project.File("notes.txt")), "written by the script\n");
}

// Scripts stuck where the interpreter's own check cannot reach them.
struct Stuck {
  const char* Name;
  const char* Script;
};

const Stuck kStuck[] = {
    {"LoopingFinalizer",
     "local function arm() setmetatable({}, {__gc = function() arm() while true do end end}) end\n"
     "arm()\ncollectgarbage()\nwhile true do end"},
    {"LoadWithALoopingReader", "while true do load(function() while true do end end) end"},
    {"CatastrophicPattern", "string.find(string.rep('a', 200000), string.rep('a-', 30) .. 'b')"},
    {"OpenOfAFifo", "io.open(FIFO, 'r')"},
    {"ReadOfAnIdlePipe", "io.read('a')"},
    {"EndlessLoop", "while true do end"},
};

class TimeLimit : public ::testing::TestWithParam<Stuck> {};

TEST_P(TimeLimit, EndsTheRunHoweverTheScriptIsStuck) {
  TempFolder folder("stuck");
  const fs::path fifo = folder.Path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path script = folder.Path() / "stuck.lua";
  Spit(script, "FIFO = [[" + fifo.string() + "]]\n" + GetParam().Script + "\n");
  const ProcessRun run = RunZorvProcess({"run", "--no-packages", "--timeout", "1", script.string()});
  EXPECT_EQ(run.Code, 1) << run.Out << run.Err;
  EXPECT_THAT(run.Err, HasSubstr("time limit of 1 s reached")) << run.Err;
  EXPECT_THAT(run.Err, HasSubstr(script.string() + ":")) << run.Err;
}

INSTANTIATE_TEST_SUITE_P(Scripts, TimeLimit, ::testing::ValuesIn(kStuck),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ScriptMemory, AnAllocationPastTheBoundIsALuaErrorTheScriptCanCatch) {
  TempFolder folder("greedy");
  const fs::path script = folder.Path() / "greedy.lua";
  Spit(script,
       "local function grow() local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1000) .. i end end\n"
       "local ok, err = pcall(grow)\nprint(ok, err)\ncollectgarbage()\n"
       "print('still running', #string.rep('y', 1000))\ngrow()\n");
  const ProcessRun run = RunZorvProcess({"run", "--no-packages", "--memory", "16", script.string()});
  EXPECT_EQ(run.Code, 1) << run.Out << run.Err;
  EXPECT_EQ(run.Out, "false\tnot enough memory\nstill running\t1000\n");
  EXPECT_THAT(run.Err, HasSubstr("not enough memory"));
}

// The package built beside zorv, copied with its tables into a folder of the test's own
// and registered as the one known package of a registry there.
struct InstalledPackage {
  TempFolder Folder{"package"};
  fs::path Registry = Folder.Path() / "registry.reg";
  InstalledPackage() {
    const fs::path built(ZORV_OUTPUT_DIR);
    for (const auto& entry : fs::directory_iterator(built)) {
      const std::string name = entry.path().filename().string();
      if (name == "ZORVIDEx_1.bpl" || (name.rfind("ZORVIDEx_", 0) == 0 && entry.path().extension() == ".xml"))
        fs::copy_file(entry.path(), Folder.Path() / name);
    }
    Spit(Registry, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Known Packages]\r\n\"" +
                       (Folder.Path() / "ZORVIDEx_1.bpl").string() + "\"=\"ZORVIDExperts 1.2\"\r\n");
  }
  std::string Setting() const { return "ZORV_REGISTRY=" + Registry.string(); }
};

// Closes every dataset of the example project through the package's dialog, then saves.
constexpr const char* kCloseAndSave = R"(
on_modal("F_ZORV_Sel_Foco", function(dlg) dlg.rg_Tipo:choose(2) dlg.bbtn_Ok:click() end)
ide.menu("&ZORV", "FMenuZORVCloseDataSets"):click()
print("modified", ide.form("DM").modified)
print("saved", ide.save_all())
)";

TEST(RunExitCode, IsOneWhenTheScriptEndedButItsSaveFailed) {
  InstalledPackage package;
  ProjectCopy project;
  Spit(project.File("close.lua"), kCloseAndSave);
  const fs::path form = project.File("UDM.dfm");
  const std::string before = Slurp(form);
  fs::permissions(form, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const ProcessRun run =
      RunZorvProcess({"run", project.File("close.lua"), project.File("Project1.dpr")}, {package.Setting()});
  fs::permissions(form, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(run.Code, 1) << run.Out << run.Err;
  EXPECT_EQ(run.Out, "modified\ttrue\nsaved\tfalse\n");
  EXPECT_THAT(run.Err, HasSubstr("Cannot save " + form.string()));
  EXPECT_EQ(Slurp(form), before);
  // The same run with the form writable saves it and ends 0.
  const ProcessRun good =
      RunZorvProcess({"run", project.File("close.lua"), project.File("Project1.dpr")}, {package.Setting()});
  EXPECT_EQ(good.Code, 0) << good.Out << good.Err;
  EXPECT_EQ(good.Out, "modified\ttrue\nsaved\ttrue\n");
}

TEST(RunExitCode, IsOneWhenAGivenFileCouldNotBeReadOrTheRegistryIsDamaged) {
  ProjectCopy project;
  Spit(project.File("fine.lua"), "print(#ide.modules())\n");
  // A unit of the project that is a folder, not a file.
  fs::remove(project.File("UUtils.pas"));
  fs::create_directory(project.File("UUtils.pas"));
  const ProcessRun unreadable =
      RunZorvProcess({"run", "--no-packages", project.File("fine.lua"), project.File("Project1.dpr")});
  EXPECT_EQ(unreadable.Code, 1) << unreadable.Out << unreadable.Err;
  EXPECT_THAT(unreadable.Err, HasSubstr("Cannot open " + project.File("UUtils.pas").string()));

  const fs::path registry = project.File("damaged.reg");
  Spit(registry, "not a registry[\n");
  const ProcessRun damaged = RunZorvProcess({"run", project.File("fine.lua")}, {"ZORV_REGISTRY=" + registry.string()});
  EXPECT_EQ(damaged.Code, 1) << damaged.Out << damaged.Err;
  EXPECT_THAT(damaged.Err, HasSubstr("Damaged registry file"));
  EXPECT_EQ(damaged.Out, "0\n");
}

// The desktop's opener is a program, which the sandbox refuses to start: with
// --open-links a broker started before the sandbox starts it, and only for web and mail
// addresses.
TEST(RunLinks, TheClickedLinksReachTheDesktopsOpenerThroughTheBroker) {
  InstalledPackage package;
  TempFolder opener("opener");
  const fs::path log = opener.Path() / "opened.txt";
  const fs::path program = opener.Path() / "opener.sh";
  Spit(program, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.string() + "'\n");
  fs::permissions(program, fs::perms::owner_all);
  const fs::path script = opener.Path() / "links.lua";
  Spit(script, R"(
on_modal("F_ZORV_CodeSnippets", function(dlg)
  dlg.lbl_Http:click()
  dlg.lbl_Email:click()
  print(dlg.lbl_Http.Caption)
  print(dlg.lbl_Email.Caption)
  dlg:esc()
end)
ide.menu("&ZORV", "FMenuZORVCodeSnippets"):click()
print(#shell())
)");
  const ProcessRun run =
      RunZorvProcess({"run", "--open-links", script.string()}, {package.Setting(), "ZORV_OPENER=" + program.string()});
  ASSERT_EQ(run.Code, 0) << run.Out << run.Err;
  const std::string addresses = run.Out.substr(0, run.Out.rfind("2\n"));
  EXPECT_EQ(Slurp(log), addresses);
  EXPECT_THAT(addresses, HasSubstr("mailto:"));
  // Without the option the links are recorded only.
  fs::remove(log);
  const ProcessRun recorded =
      RunZorvProcess({"run", script.string()}, {package.Setting(), "ZORV_OPENER=" + program.string()});
  EXPECT_EQ(recorded.Code, 0) << recorded.Out << recorded.Err;
  EXPECT_EQ(recorded.Out, run.Out);
  EXPECT_FALSE(fs::exists(log));
}

}  // namespace

#include "host/commands/batch_jobs.h"

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <streambuf>
#include <string_view>
#include <thread>
#include <unordered_map>

#include <CLI/CLI.hpp>

#include "host/ide/class_scan.h"
#include "host/ide/ide.h"
#include "host/ide/modules.h"
#include "host/ide/project_files.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/paths.h"
#include "rtl/text.h"
#include "vcl/dfm_parser.h"
#include "vcl/dfm_reader.h"

namespace fs = std::filesystem;

namespace zorv {

namespace {

// Units a job takes at most: the bound on what one process holds (a group larger than
// this is one job of its own).
constexpr size_t kJobUnits = 100;

std::string FullName(const std::string& fileName) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(LocalPath(fileName)), ec);
  return (ec ? fs::path(fileName) : p).lexically_normal().string();
}

bool IsProjectExtension(const std::string& file) {
  const std::string ext = LowerCase(fs::path(file).extension().string());
  return ext == ".dpr" || ext == ".lpr" || ext == ".lpi";
}

bool IsFormExtension(const std::string& file) {
  const std::string ext = LowerCase(fs::path(file).extension().string());
  return ext == ".dfm" || ext == ".lfm";
}

bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// What a unit's files say of the other units it depends on, by name (lower case).
struct TUnitFacts {
  std::string RootName, RootClass;
  std::vector<std::string> Declared;  // classes its source declares
  std::vector<std::string> Classes;   // classes it derives from or places (frames)
  std::vector<std::string> Dotted;    // names before a dot: a module's components (DM.Table1)
};

std::string_view Ident(std::string_view s, size_t& i) {
  const size_t start = i;
  while (i < s.size() && IdentChar(s[i])) ++i;
  return s.substr(start, i - start);
}

void SkipBlanks(std::string_view s, size_t& i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
}

// A name once in a unit's list: a form names the same few classes and modules many times.
void AddOnce(std::vector<std::string>& names, std::string name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

// The names before a dot on a line of a form file, quoted text left out.
void DottedNames(std::string_view line, std::vector<std::string>& dotted) {
  for (size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == '\'') {
      const size_t close = line.find('\'', i + 1);
      i = close == std::string_view::npos ? line.size() : close + 1;
    } else if (IdentStart(c) && (i == 0 || !IdentChar(line[i - 1]))) {
      std::string_view name = Ident(line, i);
      if (i + 1 < line.size() && line[i] == '.' && IdentStart(line[i + 1])) AddOnce(dotted, LowerCase(std::string(name)));
    } else {
      ++i;
    }
  }
}

// A text form, line by line: the objects' classes and the dotted values.
bool ScanTextForm(std::string_view s, TUnitFacts& facts) {
  bool root = true;
  for (size_t at = 0; at < s.size();) {
    size_t end = s.find('\n', at);
    if (end == std::string_view::npos) end = s.size();
    std::string_view line = s.substr(at, end - at);
    at = end + 1;
    size_t i = 0;
    SkipBlanks(line, i);
    if (i >= line.size() || line[i] == '\r') continue;
    size_t w = i;
    const std::string keyword = LowerCase(std::string(Ident(line, w)));
    if (keyword == "object" || keyword == "inherited" || keyword == "inline") {
      SkipBlanks(line, w);
      std::string name(Ident(line, w)), cls;
      SkipBlanks(line, w);
      if (w < line.size() && line[w] == ':') {
        ++w;
        SkipBlanks(line, w);
        cls = Ident(line, w);
      } else {
        cls = name;
        name.clear();
      }
      if (root) {
        facts.RootName = LowerCase(name);
        facts.RootClass = LowerCase(cls);
        root = false;
      } else {
        AddOnce(facts.Classes, LowerCase(cls));
      }
      continue;
    }
    if (root) return false;  // no object first: not a text form
    // The value of a property line (its name may be dotted too: Font.Name), or a line of
    // a list.
    const size_t equals = line.find('=', i);
    DottedNames(line.substr(equals == std::string_view::npos ? i : equals + 1), facts.Dotted);
  }
  return !root;
}

void ScanValue(const TDfmValue& value, TUnitFacts& facts);

void ScanProperties(const std::vector<TDfmProperty>& properties, TUnitFacts& facts) {
  for (const TDfmProperty& p : properties) ScanValue(p.Value, facts);
}

void ScanValue(const TDfmValue& value, TUnitFacts& facts) {
  if (value.Kind == TDfmValueKind::Identifier) {
    const size_t dot = value.Text.find('.');
    if (dot != std::string::npos && dot > 0) AddOnce(facts.Dotted, LowerCase(value.Text.substr(0, dot)));
  }
  for (const TDfmValue& element : value.Elements) ScanValue(element, facts);
  for (const TDfmItem& item : value.Items) ScanProperties(item.Properties, facts);
}

void ScanObject(const TDfmObject& object, TUnitFacts& facts, bool root) {
  if (root) {
    facts.RootName = LowerCase(object.Name);
    facts.RootClass = LowerCase(object.ClassName);
  } else {
    AddOnce(facts.Classes, LowerCase(object.ClassName));
  }
  ScanProperties(object.Properties, facts);
  for (const auto& child : object.Children) ScanObject(*child, facts, false);
}

void ScanForm(const std::string& dfm, TUnitFacts& facts) {
  std::string bytes;
  if (!TryReadFileBytes(dfm, bytes)) return;
  if (ScanTextForm(bytes, facts)) return;
  // A binary form (or text the quick look does not follow): parsed.
  facts = {};
  try {
    TDfmSyntax syntax = LoadDfmSyntax(bytes, dfm);
    if (syntax.Root) ScanObject(*syntax.Root, facts, true);
  } catch (const Exception&) {
    // A form that cannot be read is its own group; its worker reports it.
  }
}

// Sets of entries joined as they are found to depend on each other.
struct TUnion {
  std::vector<size_t> Parent;
  explicit TUnion(size_t n) : Parent(n) { std::iota(Parent.begin(), Parent.end(), 0); }
  size_t Find(size_t x) {
    while (Parent[x] != x) x = Parent[x] = Parent[Parent[x]];
    return x;
  }
  void Join(size_t a, size_t b) {
    a = Find(a), b = Find(b);
    if (a != b) Parent[std::max(a, b)] = std::min(a, b);
  }
};

// Writes to a file descriptor through a buffer, counting what was written.
class TFdBuffer : public std::streambuf {
public:
  explicit TFdBuffer(int fd) : fFd(fd), fBuffer(1 << 16) { setp(fBuffer.data(), fBuffer.data() + fBuffer.size()); }
  ~TFdBuffer() override { Drain(); }
  long long Offset() const { return fWritten + (pptr() - pbase()); }

protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (c != traits_type::eof()) {
      *pptr() = static_cast<char>(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

private:
  bool Drain() {
    const char* p = pbase();
    while (p < pptr()) {
      const ssize_t n = ::write(fFd, p, static_cast<size_t>(pptr() - p));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      fWritten += n;
    }
    setp(fBuffer.data(), fBuffer.data() + fBuffer.size());
    return true;
  }
  int fFd;
  std::vector<char> fBuffer;
  long long fWritten = 0;
};

// A temporary file no name leads to: gone when its last descriptor closes, whatever
// ends the run.
int AnonymousFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = dir && *dir ? dir : "/tmp";
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = folder + "/zorv-job-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) throw EInOutError("Cannot create a temporary file in " + folder + ": " + std::strerror(errno));
  ::unlink(name.c_str());
  return fd;
}

std::string ReadRange(int fd, long long begin, long long end) {
  std::string bytes(static_cast<size_t>(end - begin), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(begin + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

// The result a worker leaves for the parent: numbers and strings, each string after its
// length.
class TResultWriter {
public:
  void Number(long long n) { fText += std::to_string(n) + "\n"; }
  void String(const std::string& s) {
    Number(static_cast<long long>(s.size()));
    fText += s;
  }
  const std::string& Text() const { return fText; }

private:
  std::string fText;
};

class TResultReader {
public:
  explicit TResultReader(std::string text) : fText(std::move(text)) {}
  long long Number() {
    const size_t end = fText.find('\n', fAt);
    if (end == std::string::npos) throw EReadError("a worker's result is cut short");
    const long long n = std::atoll(fText.c_str() + fAt);
    fAt = end + 1;
    return n;
  }
  std::string String() {
    const size_t n = static_cast<size_t>(Number());
    if (fAt + n > fText.size()) throw EReadError("a worker's result is cut short");
    std::string s = fText.substr(fAt, n);
    fAt += n;
    return s;
  }

private:
  std::string fText;
  size_t fAt = 0;
};

}  // namespace

int MachineCores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void AddJobsOption(CLI::App& command, int& jobs) {
  jobs = MachineCores();
  command
      .add_option("--jobs,-j", jobs,
                  "Work on N parts of the files at once, each in a process of its own; forms that depend on each other "
                  "stay in one part (default: the machine's cores)")
      ->check(CLI::PositiveNumber);
}

// The modules the run opens, in the order one process opens them (a module's place is
// its rank), and the groups they fall in.
struct TBatchJobs::TPlan {
  struct TEntry {
    std::string File;   // full name of the module's main file (.dpr, .pas, or the form without a unit)
    std::string Form;   // full name of its form file, or ""
    bool Project = false;
    size_t Job = 0;
  };
  std::vector<TEntry> Entries;
  std::unordered_map<std::string, size_t> Rank;  // by full name of any file of the module
  std::vector<long> GivenRank;                   // each file given: its module's rank (-1: none)
  std::vector<TModule*> GivenProject;            // each file given that is an open project
  std::vector<std::vector<size_t>> GivenUnits;   // the ranks of each such project's units, as it lists them
  std::vector<std::pair<long, std::string>> Held;  // the parent's own messages, by rank
  std::string Current;                           // full name of the module one process leaves current
  size_t Jobs = 0;
  // How far the parent has printed: the output's key, the errors' phase and key.
  long OutKey = -1;
  int ErrPhase = 0;
  long ErrKey = -1;

  long RankOf(const std::string& file) const {
    auto it = Rank.find(FullName(file));
    return it == Rank.end() ? -1 : static_cast<long>(it->second);
  }
  size_t Add(const std::string& file, const std::string& form, bool project) {
    const std::string full = FullName(file);
    if (auto it = Rank.find(full); it != Rank.end()) return it->second;
    const size_t rank = Entries.size();
    Entries.push_back({full, form.empty() ? "" : FullName(form), project, 0});
    Rank.emplace(full, rank);
    if (!form.empty()) Rank.emplace(FullName(form), rank);
    return rank;
  }
};

// One worker: its files (output, errors, result), its output's pieces once it ended.
struct TBatchJobs::TJob {
  int Out = -1, Err = -1, Result = -1;
  pid_t Pid = 0;
  bool Done = false;
  // The pieces of output in the order written: phase (0 opening, 1 working), key (the
  // rank whose turn it was), where in the output and error files.
  struct TPiece {
    int Phase;
    long Key;
    long long OutBegin, OutEnd, ErrBegin, ErrEnd;
    std::string Err;  // read by the parent
  };
  std::vector<TPiece> Pieces;
  std::unordered_map<long, std::vector<size_t>> ByKey;  // the parent's index of the pieces
  long LastKey = -1;
  ~TJob() {
    for (int fd : {Out, Err, Result})
      if (fd >= 0) ::close(fd);
  }
};

TBatchJobs::TBatchJobs(TIde& ide, TJobsOptions options, std::ostream& out, std::ostream& err)
    : fIde(ide), fOptions(options), fOut(out), fErr(err) {}

TBatchJobs::~TBatchJobs() {
  // Workers end with the parent; one still running when the parent leaves early (an
  // exception) is stopped and waited for.
  for (auto& job : fJobs)
    if (job && job->Pid > 0 && !job->Done) {
      ::kill(job->Pid, SIGKILL);
      ::waitpid(job->Pid, nullptr, 0);
    }
}

bool TBatchJobs::Hold(const std::string& message) {
  if (!fPlanning) return false;
  fPlan->Held.emplace_back(fPlanningGiven, message);
  return true;
}

void TBatchJobs::Open(const std::vector<std::string>& files, const std::function<void(const std::string&)>& open,
                      const std::function<void(const std::string&)>& failure) {
  // A unit opened before a project is read without the project's units to find its
  // classes in: only one process opening the files in their order sees it so.
  bool unitFirst = false;
  for (size_t i = 1; i < files.size() && !unitFirst; ++i)
    unitFirst = IsProjectExtension(files[i]) && !IsProjectExtension(files[i - 1]);
  if (fOptions.Together || unitFirst) {
    for (const std::string& file : files) open(file);
    return;
  }
  Plan(files);
  if (fPlan->Jobs <= 1) {
    // One job: this process opens and works on everything, as it always did.
    for (TModule* project : fPlan->GivenProject)
      if (project) fIde.Close(project);
    fPlan.reset();
    for (const std::string& file : files) open(file);
    return;
  }
  RunWorkers(files, open, failure);
}

void TBatchJobs::Plan(const std::vector<std::string>& files) {
  fPlan = std::make_unique<TPlan>();
  TPlan& plan = *fPlan;
  // The projects open here without their units: what they list is the plan.
  fPlanning = true;
  fIde.SetUnitFilter([](const std::string&) { return false; });
  plan.GivenProject.assign(files.size(), nullptr);
  plan.GivenRank.assign(files.size(), -1);
  std::vector<std::pair<long, std::string>> held;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!IsProjectExtension(files[i])) continue;
    fPlanningGiven = static_cast<int>(i);
    try {
      plan.GivenProject[i] = &fIde.Open(files[i]);
    } catch (const Exception& e) {
      plan.Held.emplace_back(static_cast<long>(i), e.Message());
    }
  }
  fIde.SetUnitFilter(nullptr);
  fPlanning = false;
  // The held messages name the files given; they are printed at their modules' places.
  held.swap(plan.Held);

  std::vector<long> givenEntry(files.size(), -1);
  for (size_t i = 0; i < files.size(); ++i) {
    if (TModule* project = plan.GivenProject[i]) {
      const size_t rank = plan.Add(project->GetFileName(), "", true);
      givenEntry[i] = static_cast<long>(rank);
      plan.GivenUnits.resize(files.size());
      for (const std::string& unit : project->GetUnitFileNames())
        plan.GivenUnits[i].push_back(plan.Add(unit, FormOfUnit(unit), false));
      plan.Current = plan.Entries[rank].File;
      continue;
    }
    if (IsProjectExtension(files[i])) {
      // A project that could not be opened: its own place, for its messages.
      givenEntry[i] = static_cast<long>(plan.Add(files[i], "", true));
      continue;
    }
    std::string unit = files[i], form;
    if (IsFormExtension(files[i])) {
      form = files[i];
      if (std::string pas = UnitOfForm(FullName(files[i])); !pas.empty()) unit = pas;
    } else {
      form = FormOfUnit(FullName(files[i]));
    }
    givenEntry[i] = static_cast<long>(plan.Add(unit, form, false));
    if (FileUnreadableReason(files[i]).empty()) plan.Current = plan.Entries[static_cast<size_t>(givenEntry[i])].File;
  }
  plan.GivenRank = givenEntry;
  // Found once here, for every worker: which units declare the classes forms name.
  fIde.IndexProjectClasses();
  for (auto& [given, message] : held) plan.Held.emplace_back(given >= 0 ? givenEntry[static_cast<size_t>(given)] : -1, message);

  // What each unit depends on, from a quick look at its files.
  const size_t n = plan.Entries.size();
  std::vector<TUnitFacts> facts(n);
  std::unordered_map<std::string, std::vector<size_t>> byClass, byForm;
  bool together = fOptions.Together;
  for (size_t r = 0; r < n; ++r) {
    const TPlan::TEntry& entry = plan.Entries[r];
    if (entry.Project) {
      // A project naming a form's components in its code is renamed with every form.
      if (fOptions.CodeReferences) {
        std::string bytes;
        TUnitFacts project;
        if (TryReadFileBytes(entry.File, bytes)) project.Dotted = ScanSourceClasses(bytes, true).Dotted;
        facts[r].Dotted = std::move(project.Dotted);
      }
      continue;
    }
    if (!entry.Form.empty()) ScanForm(entry.Form, facts[r]);
    if (!IsFormExtension(entry.File)) {
      std::string bytes;
      if (TryReadFileBytes(entry.File, bytes)) {
        TSourceClasses classes = ScanSourceClasses(bytes, fOptions.CodeReferences);
        TUnitFacts& f = facts[r];
        f.Declared = std::move(classes.Declared);
        f.Classes.insert(f.Classes.end(), classes.Parents.begin(), classes.Parents.end());
        f.Dotted.insert(f.Dotted.end(), classes.Dotted.begin(), classes.Dotted.end());
        // A unit declaring a variable of a form's class (or casting to it) names that
        // form's components through it: it goes with the form.
        f.Classes.insert(f.Classes.end(), classes.Typed.begin(), classes.Typed.end());
      }
    }
    if (!facts[r].RootClass.empty()) byClass[facts[r].RootClass].push_back(r);
    for (const std::string& cls : facts[r].Declared)
      if (cls != facts[r].RootClass) byClass[cls].push_back(r);
    if (!facts[r].RootName.empty()) byForm[facts[r].RootName].push_back(r);
  }
  TUnion groups(n);
  // A name of several units (many programs have their TForm1): those beside the unit
  // when there are any, else all of them.
  auto joinNamed = [&](size_t r, const std::vector<size_t>& named) {
    const fs::path folder = fs::path(plan.Entries[r].File).parent_path();
    bool beside = false;
    for (size_t other : named)
      if (other != r && fs::path(plan.Entries[other].File).parent_path() == folder) beside = true;
    for (size_t other : named)
      if (other != r && (!beside || fs::path(plan.Entries[other].File).parent_path() == folder)) groups.Join(r, other);
  };
  for (size_t r = 0; r < n; ++r) {
    for (const std::string& cls : facts[r].Classes)
      if (auto it = byClass.find(cls); it != byClass.end()) joinNamed(r, it->second);
    for (const std::string& name : facts[r].Dotted)
      if (auto it = byForm.find(name); it != byForm.end()) {
        if (plan.Entries[r].Project) together = true;
        joinNamed(r, it->second);
      }
  }

  // Groups in the order of their first module, packed into jobs of about an even share.
  size_t units = 0;
  for (const TPlan::TEntry& entry : plan.Entries) units += entry.Project ? 0 : 1;
  const size_t workers = static_cast<size_t>(std::max(1, fOptions.Jobs));
  size_t share = workers == 1 ? kJobUnits : std::clamp<size_t>((units + workers * 4 - 1) / (workers * 4), 1, kJobUnits);
  if (together) share = units + 1;
  std::vector<size_t> groupUnits(n, 0);
  for (size_t r = 0; r < n; ++r)
    if (!plan.Entries[r].Project) ++groupUnits[groups.Find(r)];
  std::vector<long> jobOfGroup(n, -1);
  size_t job = 0, inJob = 0;
  for (size_t r = 0; r < n; ++r) {
    const size_t root = groups.Find(r);
    if (jobOfGroup[root] < 0) {
      const size_t size = groupUnits[root];
      if (inJob > 0 && inJob + size > share) ++job, inJob = 0;
      jobOfGroup[root] = static_cast<long>(job);
      inJob += size;
    }
    plan.Entries[r].Job = static_cast<size_t>(jobOfGroup[root]);
  }
  plan.Jobs = plan.Entries.empty() ? 0 : job + 1;
  facts.clear();
  facts.shrink_to_fit();
  // What the scan took goes back to the system before the workers are forked from this
  // process (each would carry it).
  ::malloc_trim(0);
}

void TBatchJobs::RunWorkers(const std::vector<std::string>& files, const std::function<void(const std::string&)>& open,
                            const std::function<void(const std::string&)>& failure) {
  fRole = TRole::Parent;
  fJobs.resize(fPlan->Jobs);
  const size_t workers = static_cast<size_t>(std::max(1, fOptions.Jobs));
  size_t next = 0, running = 0;
  std::unordered_map<pid_t, size_t> byPid;
  fOut.flush();
  fErr.flush();
  while (next < fJobs.size() || running > 0) {
    while (running < workers && next < fJobs.size()) {
      StartWorker(next, files, open);
      if (fRole == TRole::Worker) return;  // the worker goes on with the command
      byPid[fJobs[next]->Pid] = next;
      ++next, ++running;
    }
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      throw EInOutError(std::string("Cannot wait for the workers: ") + std::strerror(errno));
    }
    auto it = byPid.find(pid);
    if (it == byPid.end()) continue;
    --running;
    Collect(it->second, status);
    byPid.erase(it);
    PrintReady(failure);
  }
  PrintReady(failure);
}

void TBatchJobs::StartWorker(size_t index, const std::vector<std::string>& files,
                             const std::function<void(const std::string&)>& open) {
  auto job = std::make_unique<TJob>();
  job->Out = AnonymousFile();
  job->Err = AnonymousFile();
  job->Result = AnonymousFile();
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) throw EInOutError(std::string("Cannot start a worker: ") + std::strerror(errno));
  if (pid > 0) {
    job->Pid = pid;
    fJobs[index] = std::move(job);
    return;
  }
  // The worker: dies with the parent; writes where the parent reads.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(3);
  fRole = TRole::Worker;
  fJob = index;
  auto* out = new TFdBuffer(job->Out);  // live until the worker ends
  auto* err = new TFdBuffer(job->Err);
  fOut.rdbuf(out);
  fErr.rdbuf(err);
  fJobs.clear();
  fJobs.push_back(std::move(job));
  TPlan& plan = *fPlan;
  fIde.SetUnitFilter([this](const std::string& unit) {
    const long rank = fPlan->RankOf(unit);
    if (rank < 0 || fPlan->Entries[static_cast<size_t>(rank)].Job != fJob) return false;
    Mark(0, rank);
    return true;
  });
  for (size_t i = 0; i < files.size(); ++i) {
    const long rank = plan.GivenRank[i];
    if (TModule* project = plan.GivenProject[i]) {
      const std::vector<std::string> listed = project->GetUnitFileNames();
      std::vector<std::string> own;
      for (size_t u = 0; u < listed.size() && u < plan.GivenUnits[i].size(); ++u)
        if (plan.Entries[plan.GivenUnits[i][u]].Job == fJob) own.push_back(listed[u]);
      fIde.OpenProjectUnits(*project, &own);
      continue;
    }
    if (rank < 0 || plan.Entries[static_cast<size_t>(rank)].Job != fJob || plan.Entries[static_cast<size_t>(rank)].Project)
      continue;
    Mark(0, rank);
    open(files[i]);
  }
  fPhase = 1;
  fKey = -1;
}

void TBatchJobs::Mark(int phase, int key) {
  if (fRole != TRole::Worker) return;
  TJob& job = *fJobs.front();
  fOut.flush();
  fErr.flush();
  const long long out = static_cast<TFdBuffer*>(fOut.rdbuf())->Offset();
  const long long err = static_cast<TFdBuffer*>(fErr.rdbuf())->Offset();
  if (!job.Pieces.empty()) {
    job.Pieces.back().OutEnd = out;
    job.Pieces.back().ErrEnd = err;
  }
  job.Pieces.push_back({phase, key, out, out, err, err, {}});
  fPhase = phase;
  fKey = key;
}

void TBatchJobs::Begin(const std::string& moduleFile, const std::string& trigger) {
  if (fRole != TRole::Worker) return;
  const long rank = fPlan->RankOf(trigger.empty() ? moduleFile : trigger);
  if (rank != fKey || fPhase != 1) Mark(1, rank);
}

bool TBatchJobs::Prints(TModule* module) const {
  if (fRole == TRole::Alone) return true;
  if (fRole == TRole::Parent) return false;
  const long rank = fPlan->RankOf(module->GetFileName());
  return rank >= 0 && fPlan->Entries[static_cast<size_t>(rank)].Job == fJob;
}

bool TBatchJobs::IsCurrent(TModule* module) const {
  if (fRole == TRole::Alone) return module == fIde.Current();
  return FullName(module->GetFileName()) == fPlan->Current;
}

void TBatchJobs::EndWorker(const TJobTotals& totals) {
  Mark(2, 0);  // ends the last piece
  TJob& job = *fJobs.front();
  TResultWriter result;
  for (long long n : {static_cast<long long>(totals.Code), static_cast<long long>(totals.Changes),
                      static_cast<long long>(totals.Forms), static_cast<long long>(totals.Refused),
                      static_cast<long long>(totals.Saved), static_cast<long long>(totals.Failed),
                      static_cast<long long>(totals.SaveFailed)})
    result.Number(n);
  result.Number(static_cast<long long>(totals.Saves.size()));
  for (const auto& [file, bytes] : totals.Saves) {
    result.String(file);
    result.String(bytes);
  }
  result.Number(static_cast<long long>(job.Pieces.size() - 1));
  for (size_t i = 0; i + 1 < job.Pieces.size(); ++i) {
    const TJob::TPiece& piece = job.Pieces[i];
    for (long long n : {static_cast<long long>(piece.Phase), static_cast<long long>(piece.Key), piece.OutBegin,
                        piece.OutEnd, piece.ErrBegin, piece.ErrEnd})
      result.Number(n);
  }
  const std::string& text = result.Text();
  bool written = true;
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(job.Result, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  ::_exit(written ? 0 : 4);
}

void TBatchJobs::Collect(size_t index, int status) {
  TJob& job = *fJobs[index];
  job.Done = true;
  job.Pid = 0;
  struct stat info {};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || ::fstat(job.Result, &info) != 0 || info.st_size == 0) {
    const std::string how = WIFSIGNALED(status) ? "was stopped by signal " + std::to_string(WTERMSIG(status))
                                                : "ended without its result";
    fErr << "zorv: a worker " << how << "; its forms were not done\n";
    fTotals.Failed = true;
    fTotals.SaveFailed = true;
    fTotals.Code = std::max(fTotals.Code, 2);
    return;
  }
  TResultReader result(ReadRange(job.Result, 0, info.st_size));
  fTotals.Code = std::max(fTotals.Code, static_cast<int>(result.Number()));
  fTotals.Changes += static_cast<int>(result.Number());
  fTotals.Forms += static_cast<int>(result.Number());
  fTotals.Refused += static_cast<int>(result.Number());
  fTotals.Saved += static_cast<int>(result.Number());
  fTotals.Failed = result.Number() != 0 || fTotals.Failed;
  fTotals.SaveFailed = result.Number() != 0 || fTotals.SaveFailed;
  for (long long saves = result.Number(); saves > 0; --saves) {
    std::string file = result.String();
    fTotals.Saves.emplace_back(std::move(file), result.String());
  }
  // The error output is small: read now, so the files can go as soon as the output is printed.
  for (long long pieces = result.Number(); pieces > 0; --pieces) {
    TJob::TPiece piece{};
    piece.Phase = static_cast<int>(result.Number());
    piece.Key = static_cast<long>(result.Number());
    piece.OutBegin = result.Number();
    piece.OutEnd = result.Number();
    piece.ErrBegin = result.Number();
    piece.ErrEnd = result.Number();
    piece.Err = ReadRange(job.Err, piece.ErrBegin, piece.ErrEnd);
    if (piece.OutBegin == piece.OutEnd && piece.Err.empty()) continue;
    // A key is one worker's: what another printed under it (nothing, as a rule) is left out.
    const size_t owner = piece.Key < 0 ? 0 : fPlan->Entries[static_cast<size_t>(piece.Key)].Job;
    if (owner != index) continue;
    job.ByKey[piece.Key].push_back(job.Pieces.size());
    job.LastKey = std::max(job.LastKey, piece.Key);
    job.Pieces.push_back(std::move(piece));
  }
  ::close(job.Err);
  ::close(job.Result);
  job.Err = job.Result = -1;
}

void TBatchJobs::PrintReady(const std::function<void(const std::string&)>& failure) {
  // Output in the order of the keys (the modules' places), each key's pieces from the
  // worker whose module it is, once that worker has ended. Errors likewise, but those of
  // opening (every module) before those of the work, as one process prints them.
  TPlan& plan = *fPlan;
  const long keys = static_cast<long>(plan.Entries.size());
  auto ended = [&](long key) -> TJob* {
    const size_t j = key < 0 ? 0 : plan.Entries[static_cast<size_t>(key)].Job;
    return fJobs[j] && fJobs[j]->Done ? fJobs[j].get() : nullptr;
  };
  for (; plan.OutKey < keys; ++plan.OutKey) {
    TJob* job = ended(plan.OutKey);
    if (!job) break;
    if (auto it = job->ByKey.find(plan.OutKey); it != job->ByKey.end())
      for (size_t i : it->second)
        if (const TJob::TPiece& piece = job->Pieces[i]; piece.OutEnd > piece.OutBegin)
          fOut << ReadRange(job->Out, piece.OutBegin, piece.OutEnd);
    if (plan.OutKey >= job->LastKey && job->Out >= 0) {
      ::close(job->Out);
      job->Out = -1;
    }
  }
  for (; plan.ErrPhase < 2; ++plan.ErrPhase, plan.ErrKey = -1) {
    for (; plan.ErrKey < keys; ++plan.ErrKey) {
      TJob* job = ended(plan.ErrKey);
      if (!job) return;
      if (plan.ErrPhase == 0)
        for (const auto& [rank, message] : plan.Held)
          if (rank == plan.ErrKey) failure(message);
      if (auto it = job->ByKey.find(plan.ErrKey); it != job->ByKey.end())
        for (size_t i : it->second)
          if (const TJob::TPiece& piece = job->Pieces[i]; piece.Phase == plan.ErrPhase && !piece.Err.empty())
            fErr << piece.Err;
    }
  }
  fOut.flush();
  fErr.flush();
}

}  // namespace zorv

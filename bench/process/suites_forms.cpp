// The batch commands over generated projects, the shared corpus and single large forms,
// each beside Free Pascal's converter reading and converting the same forms in one
// process, and cat of the same files (the floor).
#include <string>
#include <vector>

#include "fixtures.h"
#include "harness.h"

namespace {

using zorv_bench::TContext;
using zorv_bench::TGroup;

std::string Count(int n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

std::string Size(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

std::vector<std::string> With(std::vector<std::string> argv, const std::vector<std::string>& files) {
  argv.insert(argv.end(), files.begin(), files.end());
  return argv;
}

// The three commands over inputs, the converter over forms, cat over files.
// The row's label: the command and its options.
std::string Label(const std::string& command, const std::vector<std::string>& options) {
  std::string label = "zorv " + command + (command == "inspect" ? "" : " --dry-run");
  for (const std::string& option : options) label += " " + option;
  return label;
}

// The three commands (with options, e.g. --jobs 1) over inputs, the converter over forms,
// cat over files.
void AddCommandRows(TContext& ctx, TGroup& group, const std::vector<std::string>& inputs,
                    const std::vector<std::string>& forms, const std::vector<std::string>& files,
                    const std::string& listName, const std::vector<std::string>& commands,
                    const std::vector<std::string>& options = {}) {
  for (const std::string& command : commands) {
    std::vector<std::string> argv{ctx.Zorv(), command};
    if (command != "inspect") argv.push_back("--dry-run");
    argv.insert(argv.end(), options.begin(), options.end());
    // Exit 1: proposals were made, or a form would change (nothing is written either way).
    group.Row(Label(command, options), With(argv, inputs)).Exits({0, 1});
  }
  if (!ctx.Converter().empty())
    group.Row("Free Pascal converter",
              {ctx.Converter(), "@" + zorv_bench::FileList(ctx.DataDir(), listName, forms), "1"});
  group.Row("cat", zorv_bench::Cat(files));
  for (const std::string& command : commands) {
    const std::string row = Label(command, options);
    if (!ctx.Converter().empty()) group.Versus(row, "Free Pascal converter");
    group.Versus(row, "cat");
  }
}

const std::vector<std::string> kCommands{"inspect", "rename", "close-datasets"};
const std::vector<std::string> kOneCore{"--jobs", "1"};

ZORV_BENCH_SUITE(forms_1_projects) {
  for (int forms : {100, 1000, 10000}) {
    const std::string title = "project of " + Count(forms) + " forms";
    if (!ctx.Wants(title)) continue;
    const zorv_bench::TProject project = zorv_bench::GeneratedProject(ctx.DataDir(), forms);
    TGroup group(title, "52 components a form, " + Size(project.Bytes) + " in " +
                            Count(static_cast<int>(project.AllFiles.size())) + " files");
    if (forms == 10000) group.Runs = 3;
    // On one core, as the converter works (--jobs rows of their own measure the workers).
    AddCommandRows(ctx, group, {project.Dpr}, project.Forms, project.AllFiles, "project-" + std::to_string(forms),
                   kCommands, kOneCore);
    if (forms > 100) {
      const std::string smaller = "project of " + Count(forms / 10) + " forms: ";
      for (const std::string& command : kCommands) {
        const std::string row = Label(command, kOneCore);
        group.Growth(row, smaller + row, 10);
      }
    }
    ctx.Run(group);
  }
}

ZORV_BENCH_SUITE(forms_2_corpus) {
  const std::string title = "corpus forms";
  if (ctx.Corpus().empty() || !ctx.Wants(title)) return;
  const std::vector<std::string> forms = zorv_bench::CorpusForms(ctx.Corpus());
  TGroup group(title, Count(static_cast<int>(forms.size())) + " real text forms, " + Size(zorv_bench::BytesOf(forms)) +
                          ", given as form files");
  // On one core, as the converter works (suites_jobs.cpp measures the workers).
  AddCommandRows(ctx, group, forms, forms, forms, "corpus", kCommands, kOneCore);
  ctx.Run(group);
}

ZORV_BENCH_SUITE(forms_3_large) {
  for (int components : {2000, 20000}) {
    const std::string title = "one form of " + Count(components) + " components";
    if (!ctx.Wants(title)) continue;
    const zorv_bench::TProject form = zorv_bench::GeneratedBigForm(ctx.DataDir(), components);
    TGroup group(title, Size(form.Bytes));
    if (components == 20000) group.Runs = 3;
    AddCommandRows(ctx, group, {form.Dpr}, form.Forms, form.AllFiles, "form-" + std::to_string(components), kCommands,
                   kOneCore);
    if (components == 20000)
      for (const std::string& command : kCommands) {
        const std::string row = Label(command, kOneCore);
        group.Growth(row, "one form of 2,000 components: " + row, 10);
      }
    ctx.Run(group);
  }
}

}  // namespace

// The package's form resources against the dialogs built from them: every form file
// beside a unit is compiled into the package, and each dialog made from its resources
// (its ancestors' first) holds every value they give, and no component they do not name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "headless/headless.h"
#include "rtl/files.h"
#include "rtl/typinfo.h"
#include "vcl/collection.h"
#include "vcl/controls.h"
#include "vcl/dfm_parser.h"
#include "vcl/dfm_writer.h"
#include "vcl/form_resources.h"
#include "vcl/forms.h"

namespace fs = std::filesystem;

namespace {

const TDfmFormat kFormat;

// The class of the top object of each form file beside the package's units.
std::vector<std::string> PackageFormClasses() {
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(ZORV_SOURCE_DIR) / "package"))
    if (entry.path().extension() == ".dfm")
      out.push_back(ParseDfm(ReadFileBytes(entry.path().string()), entry.path().string()).Root->ClassName);
  return out;
}

// What the resources of a class chain give: each value by object and property (a
// descendant's value over its ancestor's), and each object's class.
struct TResourceValues {
  std::map<std::string, std::map<std::string, TDfmValue>> Values;  // "" for the root
  std::map<std::string, std::string> Classes;
};

void Collect(const TDfmObject& object, bool isRoot, TResourceValues& out) {
  const std::string name = isRoot ? "" : object.Name;
  out.Classes[name] = object.ClassName;
  for (const TDfmProperty& p : object.Properties) out.Values[name][p.Name] = p.Value;
  for (const auto& child : object.Children) Collect(*child, false, out);
}

TResourceValues ResourceValues(TClass cls) {
  std::vector<const std::string*> chain;  // the class's own resource first
  for (TClass c = cls; c != nullptr && c != TForm::StaticClass(); c = c->ClassParent())
    if (const std::string* text = FindFormResource(c->ClassName())) chain.push_back(text);
  TResourceValues out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) Collect(*ParseDfm(**it).Root, true, out);
  return out;
}

// The text of the live value of a property (a dotted name reaches into sub-objects):
// what the writer gives it, or, for a value the writer leaves out (at its default, or
// following from others), the value itself.
std::string LiveText(const TComponent* root, const TObject* instance, const std::string& name) {
  TDfmValue value;
  if (GetDfmPropertyValue(root, instance, name, value)) return FormatDfmValue(value, 0, kFormat);
  size_t dot = name.find('.');
  if (dot != std::string::npos) {
    const TObject* sub = GetObjectProp(instance, name.substr(0, dot));
    return sub == nullptr ? "<no " + name.substr(0, dot) + ">" : LiveText(root, sub, name.substr(dot + 1));
  }
  const TPropInfo* info = GetPropInfo(instance, name);
  if (info == nullptr) return "<not published>";
  switch (info->Kind) {
    case TPropKind::Integer:
    case TPropKind::Int64: return std::to_string(GetOrdProp(instance, name));
    case TPropKind::Boolean: return GetPropValue(instance, name, false).AsBoolean() ? "True" : "False";
    case TPropKind::Enumeration: return info->EnumName(static_cast<int>(GetOrdProp(instance, name)));
    case TPropKind::Float: return FormatDfmFloat(GetPropValue(instance, name, false).AsDouble());
    case TPropKind::String: return FormatDfmString(GetStrProp(instance, name), 0, kFormat);
    case TPropKind::Set: {
      std::vector<std::string> names;
      const auto mask = static_cast<unsigned>(GetOrdProp(instance, name));
      for (size_t i = 0; i < info->EnumNames.size() && i < 32; ++i)
        if (mask & (1u << i)) names.push_back(info->EnumNames[i]);
      return FormatDfmValue(TDfmValue::SetOf(names), 0, kFormat);
    }
    default: return "<left out>";
  }
}

// Checks one value of the resources against the live one; a collection item by item.
void ExpectValue(const TComponent* root, const TObject* instance, const std::string& name, const TDfmValue& expected,
                 const std::string& where) {
  const std::string live = LiveText(root, instance, name);
  const std::string text = FormatDfmValue(expected, 0, kFormat);
  if (expected.Kind != TDfmValueKind::Collection || live == text) {
    EXPECT_EQ(live, text) << where << "." << name;
    return;
  }
  const TPropInfo* info = GetPropInfo(instance, name);
  ASSERT_TRUE(info != nullptr && info->Kind == TPropKind::Collection) << where << "." << name << " is " << live;
  const auto* collection = dynamic_cast<const TCollection*>(info->GetObject(instance));
  ASSERT_NE(collection, nullptr) << where << "." << name;
  ASSERT_EQ(collection->Count(), static_cast<int>(expected.Items.size())) << where << "." << name;
  for (size_t i = 0; i < expected.Items.size(); ++i)
    for (const TDfmProperty& p : expected.Items[i].Properties)
      ExpectValue(root, collection->Items(static_cast<int>(i)), p.Name, p.Value,
                  where + "." + name + "[" + std::to_string(i) + "]");
}

// The bounds a control's alignment decides: they follow from its parent's size and
// its siblings, whatever the file says (a descendant form that makes a panel higher
// moves the panels aligned below it).
bool DecidedByAlignment(const TObject* instance, const std::string& name) {
  const TPropInfo* align = GetPropInfo(instance, "Align");
  if (align == nullptr || align->Kind != TPropKind::Enumeration) return false;
  const std::string how = align->EnumName(static_cast<int>(GetOrdProp(instance, "Align")));
  if (how == "alClient") return name == "Left" || name == "Top" || name == "Width" || name == "Height";
  if (how == "alTop" || how == "alBottom") return name == "Left" || name == "Top" || name == "Width";
  if (how == "alLeft" || how == "alRight") return name == "Left" || name == "Top" || name == "Height";
  return false;
}

// Values a unit sets itself when its dialog is created, over the designed ones.
const std::set<std::pair<std::string, std::string>> kSetByTheUnit = {
    // The string table is opened from the package's folder.
    {"TF_ZORV_Resource_Editor", "cds_Resources.FileName"},
};

class PackageFormResource : public ::testing::TestWithParam<std::string> {
protected:
  THeadlessWidgetSet fWidgets;
};

TEST_P(PackageFormResource, TheDialogHoldsEveryValueAndNoOtherComponent) {
  TClass cls = FindClass(GetParam());
  ASSERT_NE(FindFormResource(GetParam()), nullptr) << "not compiled into the package";
  const TResourceValues expected = ResourceValues(cls);
  TForm* dialog = nullptr;
  Application->CreateForm(cls, dialog);
  ASSERT_NE(dialog, nullptr);
  const std::unique_ptr<TForm, void (*)(TForm*)> freed(dialog, [](TForm* f) { f->Free(); });
  for (const auto& [object, values] : expected.Values) {
    const TComponent* live = object.empty() ? dialog : dialog->FindComponent(object);
    ASSERT_NE(live, nullptr) << object;
    for (const auto& [property, value] : values)
      if (!DecidedByAlignment(live, property) && !kSetByTheUnit.count({GetParam(), object + "." + property}))
        ExpectValue(dialog, live, property, value, object);
  }
  for (int i = 0; i < dialog->ComponentCount(); ++i) {
    const TComponent* c = dialog->Components(i);
    auto it = expected.Classes.find(c->Name());
    EXPECT_TRUE(it != expected.Classes.end() && it->second == c->ClassName())
        << c->Name() << ": " << c->ClassName() << " is on the dialog, not in its resources";
  }
  for (const auto& [object, className] : expected.Classes)
    if (!object.empty()) {
      const TComponent* live = dialog->FindComponent(object);
      EXPECT_TRUE(live != nullptr && live->ClassName() == className) << object << ": " << className;
    }
}

// Tab moves along the button bar as the eye does, from the leftmost control to the right.
TEST_P(PackageFormResource, TheButtonBarTabsFromLeftToRight) {
  TForm* dialog = nullptr;
  Application->CreateForm(FindClass(GetParam()), dialog);
  ASSERT_NE(dialog, nullptr);
  const std::unique_ptr<TForm, void (*)(TForm*)> freed(dialog, [](TForm* f) { f->Free(); });
  auto* bar = dynamic_cast<TWinControl*>(dialog->FindComponent("pnl_down"));
  if (bar == nullptr) GTEST_SKIP() << "no button bar";
  std::vector<std::string> byTabOrder, byPlace;
  std::vector<TWinControl*> controls = bar->TabList();
  for (TWinControl* c : controls) byTabOrder.push_back(c->Name());
  std::stable_sort(controls.begin(), controls.end(),
                   [](TWinControl* a, TWinControl* b) { return a->Left() < b->Left(); });
  for (TWinControl* c : controls) byPlace.push_back(c->Name());
  EXPECT_EQ(byTabOrder, byPlace);
}

INSTANTIATE_TEST_SUITE_P(Package, PackageFormResource, ::testing::ValuesIn(PackageFormClasses()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace

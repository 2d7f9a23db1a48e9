// The dataset sweep of one designed form: open datasets closed, the one Boolean property
// the first close rule of a component's own class names switched off, and the form marked
// modified whenever anything changed; the close rules read from their table file.
#include "package/datasets/U_ZORV_Sel_Foco.h"

#include <gmock/gmock.h>

#include "host/ide/class_catalogue.h"
#include "package/ide/U_Funcoes_IOTA.h"
#include "rtl/typinfo.h"
#include "tests/host/host_fixture.h"
#include "vcl/classes.h"
#include "tests/support/packet_text.h"

using namespace zorv;
using namespace zorv_test;
using ::testing::ElementsAreArray;

namespace {

// A form editor that counts the marks it is given and passes everything else on.
class TCountingEditor : public TInterfacedObject, public IOTAFormEditor {
public:
  RTL_IMPLEMENT_IINTERFACE(TCountingEditor, IOTAFormEditor)
  explicit TCountingEditor(IOTAFormEditor* inner) : fInner(inner) {}
  std::string GetFileName() override { return fInner->GetFileName(); }
  IPtr<IOTAModule> GetModule() override { return fInner->GetModule(); }
  // The count goes up before the call is passed on, so the wrapped editor still becomes modified.
  // GetModified asks that inner editor, while Marks shows how many times the sweep marked the
  // form, which a plain modified flag could not tell.
  void MarkModified() override {
    ++Marks;
    fInner->MarkModified();
  }
  bool GetModified() override { return fInner->GetModified(); }
  void Show() override { fInner->Show(); }
  IPtr<IOTAComponent> GetRootComponent() override { return fInner->GetRootComponent(); }
  IPtr<IOTAComponent> FindComponent(const std::string& name) override { return fInner->FindComponent(name); }
  int GetSelCount() override { return fInner->GetSelCount(); }
  IPtr<IOTAComponent> GetSelComponent(int index) override { return fInner->GetSelComponent(index); }
  int Marks = 0;

private:
  IPtr<IOTAFormEditor> fInner;
};

// The two columns of the rules table. The attribute names written by Rules() for each row have to
// match these field names exactly.
const char* const kRulesFields =
    "<FIELD attrname=\"NM_CLASSE\" fieldtype=\"string\" WIDTH=\"60\"/>"
    "<FIELD attrname=\"NM_PROPRIEDADE\" fieldtype=\"string\" WIDTH=\"60\"/>";

// One form with its rules and the outcome expected of sweeping it. Both expected lists are
// compared element by element, so their order counts, not just their contents.
struct SweepCase {
  // This becomes the last part of the test's name, so it must be unique among the cases and made
  // of letters, digits or underscores.
  const char* name;
  std::string components;             // the form's objects, as a form file writes them
  std::vector<std::string> rules;     // "CLASS PROPERTY" rows in stored order
  std::vector<std::string> changes;   // "Component.Property" as reported, in the owner's order
  std::vector<std::string> skipped;   // "Component.Property (kind)"
};

// Properties are placed straight before the closing "  end", so a non-empty text must finish with
// its own newline. Object("tbl1", "TTable", kActive) gives "  object tbl1: TTable", "    Active =
// True" and "  end", each on its own line.
std::string Object(const std::string& name, const std::string& cls, const std::string& properties = "") {
  return "  object " + name + ": " + cls + "\n" + properties + "  end\n";
}

const std::string kActive = "    Active = True\n";
const std::string kConnected = "    Connected = True\n";

struct SweepTest : IdeFixture, ::testing::WithParamInterface<SweepCase> {
  // The form of the case opened alone in the designer, behind a counting editor.
  IPtr<TCountingEditor> OpenForm(const std::string& components) {
    Spit(Project.File("Sweep.dfm"), "object Sweep: TSweep\n  Caption = 'Sweep'\n" + components + "end\n");
    TModule& module = Open("Sweep.dfm");
    EXPECT_NE(module.Form(), nullptr);
    return IPtr<TCountingEditor>(new TCountingEditor(module.Form()));
  }
  // Builds a real rules file and reads it back through the loader, so the cases go through the
  // same reading as a rules table on disk. The result owns the rules and frees them with
  // ZORVIDEx_FreeCloseRules, not with delete; a null result is never passed to that function.
  std::unique_ptr<TCloseRules, void (*)(TCloseRules*)> Rules(const std::vector<std::string>& rows) {
    std::string rowData;
    for (const std::string& row : rows) {
      // Splits at the first space: "TTimer Interval" gives class TTimer and property Interval.
      // Without a space, find returns npos, and both attributes would receive the whole text. The
      // parts go into the XML unescaped, so rules must not contain quotes or markup characters.
      size_t space = row.find(' ');
      rowData += "<ROW NM_CLASSE=\"" + row.substr(0, space) + "\" NM_PROPRIEDADE=\"" + row.substr(space + 1) + "\"/>";
    }
    Spit(Project.File("rules.xml"), zdb_test::MakePacket(kRulesFields, rowData));
    std::string failure;
    TCloseRules* rules = ZORVIDEx_LoadCloseRules(Project.File("rules.xml").c_str(), &failure);
    EXPECT_NE(rules, nullptr) << failure;
    return {rules, &ZORVIDEx_FreeCloseRules};
  }
};

}  // namespace

// Sweeps the form twice through the same counting editor. The first pass is checked by what it
// reports, what it returns, the marks it leaves and the property values on the live components;
// the second must report no change and return false.
TEST_P(SweepTest, ClosesDataSetsAndSwitchesOffWhatTheFirstRuleOfTheOwnClassNames) {
  const SweepCase& c = GetParam();
  IPtr<TCountingEditor> editor = OpenForm(c.components);
  auto rules = Rules(c.rules);
  std::vector<std::string> changes, skipped;
  TSweepReport report = [&](const TSweepChange& change) {
    const std::string where = change.Component->Name() + "." + change.Property;
    // A skipped property carries its kind in Detail, so a TTimer.Interval rule on tmr1 is recorded
    // as "tmr1.Interval (Integer)". It stays out of the changes, and so counts neither towards the
    // return value nor towards the mark.
    if (change.Kind == TSweepChange::Skipped)
      skipped.push_back(where + " (" + change.Detail + ")");
    else
      changes.push_back(where);
  };
  // The sweep is given the counting editor, not the module's own form editor; otherwise Marks
  // would stay 0.
  const bool changed = FN_Fecha_DataSets_Editor(IPtr<IOTAFormEditor>(editor.get()), rules.get(), report);
  EXPECT_THAT(changes, ElementsAreArray(c.changes));
  EXPECT_THAT(skipped, ElementsAreArray(c.skipped));
  EXPECT_EQ(changed, !c.changes.empty());
  // Marked once when anything changed, a switched-off connection alone included: the
  // designer then holds False where the form file still holds True.
  EXPECT_EQ(editor->Marks, c.changes.empty() ? 0 : 1);
  TComponent* root = GetTComponent(editor->GetRootComponent());
  for (const std::string& where : c.changes) {
    // Undoes the joining done in the report callback: "cds1.Active" is cut at the dot into
    // component cds1 and property Active.
    TComponent* component = root->FindComponent(where.substr(0, where.find('.')));
    EXPECT_EQ(GetPropValue(component, where.substr(where.find('.') + 1), false), Variant(false)) << where;
  }
  // A second sweep finds nothing left to do.
  changes.clear();
  // The callback holds both vectors by reference, so the second sweep would append to the first
  // one's entries if they were not emptied.
  skipped.clear();
  EXPECT_FALSE(FN_Fecha_DataSets_Editor(IPtr<IOTAFormEditor>(editor.get()), rules.get(), report));
  EXPECT_TRUE(changes.empty());
}

// Some cases rest on values the form text leaves out. In OnlyTheFirstRuleOfAClassApplies, tmr1
// sets nothing, yet Enabled is reported because a timer starts enabled; the Interval rule behind
// it is never reached, so nothing is skipped. In DataSetsAreClosedByClassNeverByARule, Filtered is
// True and has a rule, yet only Active is switched off. TSession is the reverse: it has an Active
// property but is no dataset, so it needs its rule.
INSTANTIATE_TEST_SUITE_P(
    Forms, SweepTest,
    ::testing::Values(
        SweepCase{"TwoOpenDataSetsClosedTheClosedOneLeftAlone",
                  Object("cds1", "TClientDataSet", kActive) + Object("qry1", "TADOQuery") +
                      Object("tbl1", "TTable", kActive),
                  {"TADOConnection Connected"},
                  {"cds1.Active", "tbl1.Active"},
                  {}},
        SweepCase{"AConnectionSwitchedOffByARuleMarksTheForm", Object("con1", "TADOConnection", kConnected),
                  {"TADOConnection Connected"}, {"con1.Connected"}, {}},
        SweepCase{"ARuleWhosePropertyIsAlreadyFalseChangesNothing", Object("con1", "TADOConnection"),
                  {"TADOConnection Connected"}, {}, {}},
        SweepCase{"ARuleNamingAnUnpublishedPropertyChangesNothing", Object("con1", "TADOConnection", kConnected),
                  {"TADOConnection KeepConnection"}, {}, {}},
        SweepCase{"ARuleMatchesTheClassInAnyLetterCase", Object("db1", "TDatabase", kConnected),
                  {"tdatabase Connected"}, {"db1.Connected"}, {}},
        SweepCase{"ARuleForABaseClassDoesNotApplyToItsDescendants", Object("con1", "TADOConnection", kConnected),
                  {"TCustomConnection Connected"}, {}, {}},
        SweepCase{"OnlyTheFirstRuleOfAClassApplies", Object("tmr1", "TTimer"),
                  {"TTimer Enabled", "TTimer Interval", "TTimer Enabled"}, {"tmr1.Enabled"}, {}},
        SweepCase{"ARuleNamingAPropertyThatIsNotBooleanIsSkipped",
                  Object("tmr1", "TTimer", "    Interval = 1\n"), {"TTimer Interval"}, {}, {"tmr1.Interval (Integer)"}},
        SweepCase{"DataSetsAreClosedByClassNeverByARule",
                  Object("qry1", "TADOQuery", "    Filtered = True\n" + kActive), {"TADOQuery Filtered"},
                  {"qry1.Active"}, {}},
        SweepCase{"ASessionNamesActiveAndIsNoDataSet", Object("ses1", "TSession", kActive),
                  {"TSession Active"}, {"ses1.Active"}, {}},
        SweepCase{"AnEmptyFormChangesNothing", "", {"TADOConnection Connected"}, {}, {}}),
    [](const ::testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

using SweepEdgeTest = IdeFixture;

// Null rules are a valid argument: the dataset is closed by its class, while the connection, which
// only a rule could switch off, stays True. The report callback may be left out as well.
TEST_F(SweepEdgeTest, WithoutRulesOnlyDataSetsAreClosed) {
  Spit(Project.File("NoRules.dfm"), "object NoRules: TNoRules\n" + Object("con1", "TADOConnection", kConnected) +
                                        Object("cds1", "TClientDataSet", kActive) + "end\n");
  TModule& module = Open("NoRules.dfm");
  EXPECT_TRUE(FN_Fecha_DataSets_Editor(IPtr<IOTAFormEditor>(module.Form()), nullptr));
  TComponent* root = GetTComponent(module.Form()->GetRootComponent());
  EXPECT_EQ(GetPropValue(root->FindComponent("cds1"), "Active", false), Variant(false));
  EXPECT_EQ(GetPropValue(root->FindComponent("con1"), "Connected", false), Variant(true));
}

TEST_F(SweepEdgeTest, NoEditorOrAModuleWithoutAFormDoesNothing) {
  EXPECT_FALSE(FN_Fecha_DataSets_Editor(IPtr<IOTAFormEditor>(), nullptr));
  std::string failure;
  // Having nothing to sweep is not an error: the result is 0 and the failure text stays untouched.
  EXPECT_EQ(ZORVIDEx_SweepForm(nullptr, nullptr, nullptr, &failure), 0);
  EXPECT_TRUE(failure.empty());
}

TEST_F(SweepEdgeTest, TheShippedRulesCoverEveryConnectionAndSessionClassOfTheCatalogues) {
  std::string failure;
  const std::string file = std::string(ZORV_SOURCE_DIR) + "/package/data/ZORVIDEx_CLDTS.xml";
  std::unique_ptr<TCloseRules, void (*)(TCloseRules*)> rules(ZORVIDEx_LoadCloseRules(file.c_str(), &failure),
                                                              &ZORVIDEx_FreeCloseRules);
  ASSERT_NE(rules, nullptr) << failure;
  // Every class of the host's catalogue whose instances hold a live connection or session,
  // with the property that switches it: each rule names a published Boolean property.
  std::vector<std::pair<std::string, TClass>> expected;
  // GetClass gives null for a name that is not registered. Such an entry is kept here, so that the
  // loop below fails with the class's name instead of passing over it.
  for (const char* cls : {"TDatabase", "TSession", "TADOConnection", "TIBDatabase", "TSQLConnection", "TFDConnection",
                          "TZConnection", "TUniConnection"})
    expected.emplace_back(cls, GetClass(cls));
  // And every SQLdb connection and transaction of the LCL's catalogue: the sweep matches
  // the exact class name, so each needs its own rule.
  const zorv::TLibraryClasses& lcl = zorv::TClassCatalogue::LclClasses();
  // These two serve only as roots for the search below. InheritsFrom is also true for the class
  // itself, hence the extra comparisons that leave both roots out.
  TClass connection = lcl.Find("TSQLConnection"), transaction = lcl.Find("TDBTransaction");
  ASSERT_NE(connection, nullptr);
  ASSERT_NE(transaction, nullptr);
  for (TClass cls : lcl.Classes())
    if ((cls->InheritsFrom(connection) && cls != connection) || (cls->InheritsFrom(transaction) && cls != transaction))
      expected.emplace_back(cls->ClassName(), cls);
  // Together with the lookups below, the equal count works both ways: each expected class has a
  // rule, and no rule is left over. Adding a connection class to the catalogue, or a rule for some
  // other class, fails here until the other side follows.
  EXPECT_EQ(rules->Count(), static_cast<int>(expected.size()));
  for (const auto& [name, metaclass] : expected) {
    const std::string* named = rules->Find(name);
    ASSERT_NE(named, nullptr) << name;
    ASSERT_NE(metaclass, nullptr) << name;
    // The property is looked up on the class itself, without creating an instance. The kind
    // matters because the sweep skips a rule whose property is not Boolean, which would leave the
    // connection open.
    const TPropInfo* info = metaclass->FindProperty(*named);
    ASSERT_NE(info, nullptr) << name;
    EXPECT_EQ(info->Kind, TPropKind::Boolean) << name;
  }
}

TEST_F(SweepEdgeTest, RulesThatCannotBeReadAreReportedWithTheirReason) {
  std::string failure;
  const std::string missing = Project.File("no-such-rules.xml").string();
  EXPECT_EQ(ZORVIDEx_LoadCloseRules(missing.c_str(), &failure), nullptr);
  EXPECT_THAT(failure, ::testing::HasSubstr("no-such-rules.xml"));
  Spit(Project.File("broken.xml"), "<DATAPACKET");
  // Emptied so that the reason given for the missing file cannot satisfy the check made for the
  // broken one.
  failure.clear();
  EXPECT_EQ(ZORVIDEx_LoadCloseRules(Project.File("broken.xml").c_str(), &failure), nullptr);
  EXPECT_FALSE(failure.empty());
}

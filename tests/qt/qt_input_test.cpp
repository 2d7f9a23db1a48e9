// Qt's own input events on plain forms of the component library (no package): the keys a
// form handles, a handler's failure, and a widget that shows what the model took.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "qt/qt_widgetset.h"
#include "rtl/exceptions.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace {

class QtInput : public ::testing::Test {
protected:
  void SetUp() override {
    // Qt's offscreen platform, unless the display test names another (xcb under xvfb-run).
    const char* platform = std::getenv("ZORV_QT_PLATFORM");
    setenv("QT_QPA_PLATFORM", platform != nullptr ? platform : "offscreen", 1);
    fWidgets = std::make_unique<TQtWidgetSet>();
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), std::string(platform != nullptr ? platform : "offscreen"));
    fWidgets->OnMessageBox([this](const TMessageBoxRequest& request) {
      Boxes.push_back(request);
      return mrNone;
    });
    Form = new TForm(nullptr, CreateNewForm);
    Form->SetName("F_Test");
    Form->SetBounds(0, 0, 300, 200);
    Edit = Add<TEdit>("edt_Nome", 8, 8);
    Ok = Add<TButton>("btn_Ok", 8, 40);
    Ok->SetDefault(true);
    Ok->SetModalResult(mrOk);
    Cancel = Add<TButton>("btn_Cancel", 100, 40);
    Cancel->SetCancel(true);
    Cancel->SetModalResult(mrCancel);
  }
  void TearDown() override {
    delete Form;
    fWidgets.reset();
  }
  template <class T>
  T* Add(const std::string& name, int left, int top) {
    auto* control = new T(Form);
    control->SetName(name);
    control->SetParent(Form);
    control->SetBounds(left, top, 80, 24);
    return control;
  }
  // Shows the form modally; act runs once it is on screen and must end the showing.
  int ShowModal(const std::function<void()>& act) {
    fWidgets->OnModal([&](TCustomForm&) { act(); });
    int result = Form->ShowModal();
    fWidgets->OnModal(nullptr);
    return result;
  }

  std::vector<TMessageBoxRequest> Boxes;
  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
  TButton* Ok = nullptr;
  TButton* Cancel = nullptr;

private:
  std::unique_ptr<TQtWidgetSet> fWidgets;
};

// Enter in an edit clicks the default button, Esc the cancel button: the model's form
// handles both keys, Qt's buttons do not.
TEST_F(QtInput, EnterAndEscClickTheDefaultAndCancelButtons) {
  struct TCase {
    Qt::Key Key;
    int Result;
  };
  for (TCase c : {TCase{Qt::Key_Return, mrOk}, TCase{Qt::Key_Escape, mrCancel}}) {
    int result = ShowModal([&] { QTest::keyClick(WidgetOf(Edit), c.Key); });
    EXPECT_EQ(result, c.Result) << c.Key;
  }
}

// A handler that raises is reported as the application reports it (a message box naming
// the failure), and the session goes on: the next click still runs.
TEST_F(QtInput, AHandlersFailureIsShownAndTheSessionGoesOn) {
  int clicks = 0;
  Ok->SetModalResult(mrNone);
  Ok->OnClick = [&](TObject*) {
    if (++clicks == 1) throw EConvertError("'abc' is not a valid integer value");
    Form->SetModalResult(mrOk);
  };
  int result = ShowModal([&] {
    QTest::mouseClick(WidgetOf(Ok), Qt::LeftButton);
    EXPECT_EQ(Form->ModalResult(), mrNone);
    QTest::mouseClick(WidgetOf(Ok), Qt::LeftButton);
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(clicks, 2);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Kind, TMessageBoxKind::Exception);
  EXPECT_EQ(Boxes[0].Text, "'abc' is not a valid integer value.");
}

// Typed text the model cuts (a maximum length) or refuses (read-only) shows as the
// model holds it, never as typed.
TEST_F(QtInput, AnEditShowsWhatTheModelTook) {
  Edit->SetMaxLength(3);
  ShowModal([&] {
    auto* line = qobject_cast<QLineEdit*>(WidgetOf(Edit));
    QTest::keyClicks(line, "abcdef");
    EXPECT_EQ(Edit->Text(), "abc");
    EXPECT_EQ(line->text(), "abc");
    Edit->SetReadOnly(true);
    QTest::keyClicks(line, "x");
    EXPECT_EQ(line->text(), "abc");
    Form->SetModalResult(mrCancel);
  });
}

}  // namespace

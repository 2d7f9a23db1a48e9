// Small component classes the form file tests read into and write from: one of each
// kind of published property, a parent/child relation, a collection, and a root with
// published fields and methods.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/classes.h"
#include "vcl/collection.h"
#include "vcl/dfm_writer.h"
#include "rtl/strings.h"

class TTestForm;

enum TTestKind { tkFirst, tkSecond, tkThird };

class TTestFont : public TPersistent {
  RTL_DECLARE_CLASS(TTestFont, TPersistent)
public:
  std::string Name = "Tahoma";
  int Size = 8;
  std::string GetFontName() const { return Name; }
  void SetFontName(const std::string& v) { Name = v; }
  int GetSize() const { return Size; }
  void SetSize(int v) { Size = v; }
};

class TTestColumn : public TCollectionItem {
  RTL_DECLARE_CLASS(TTestColumn, TCollectionItem)
public:
  explicit TTestColumn(TCollection* c) : TCollectionItem(c) {}
  std::string Title;
  int Width = 64;
  std::string GetTitle() const { return Title; }
  void SetTitle(const std::string& v) { Title = v; }
  int GetWidth() const { return Width; }
  void SetWidth(int v) { Width = v; }
};

// A component that nests in its parent, as controls do in a form file.
class TTestControl : public TComponent {
  RTL_DECLARE_CLASS(TTestControl, TComponent)
public:
  explicit TTestControl(TComponent* owner);
  ~TTestControl() override;

  std::string Caption;
  int Left = 0;
  int Color = 0x00FFFFFF;
  bool Enabled = true;
  TTestKind Kind = tkFirst;
  unsigned Anchors = 3;  // [akLeft, akTop]
  double Ratio = 0;
  int64_t Big = 0;
  TComponent* FocusControl = nullptr;
  TNotifyEvent OnClick;
  TNotifyEvent OnChange;
  std::unique_ptr<TTestFont> Font = std::make_unique<TTestFont>();
  std::unique_ptr<TCollection> Columns;
  std::unique_ptr<TStringList> Lines = std::make_unique<TStringList>();
  TTestControl* ParentControl = nullptr;
  TTestForm* ParentForm = nullptr;
  std::vector<TTestControl*> Children;
  int LoadedCount = 0;
  int ChangesFired = 0;

  std::string GetCaption() const { return Caption; }
  // Fires OnChange, except while loading.
  void SetCaption(const std::string& v);
  int GetLeft() const { return Left; }
  void SetLeft(int v) { Left = v; }
  int GetColor() const { return Color; }
  void SetColor(int v) { Color = v; }
  bool GetEnabled() const { return Enabled; }
  void SetEnabled(bool v) { Enabled = v; }
  TTestKind GetKind() const { return Kind; }
  void SetKind(TTestKind v) { Kind = v; }
  unsigned GetAnchors() const { return Anchors; }
  void SetAnchors(unsigned v) { Anchors = v; }
  double GetRatio() const { return Ratio; }
  void SetRatio(double v) { Ratio = v; }
  int64_t GetBig() const { return Big; }
  void SetBig(int64_t v) { Big = v; }
  TComponent* GetFocusControl() const { return FocusControl; }
  void SetFocusControl(TComponent* c);
  TTestFont* GetFont() const { return Font.get(); }
  TCollection* GetColumns() const { return Columns.get(); }
  TStrings* GetLines() const { return Lines.get(); }

  void SetParentComponent(TComponent* parent) override;
  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return true; }
  void GetChildren(const TGetChildProc& proc, TComponent* root) const override;
  void Loaded() override;

protected:
  void Notification(TComponent* component, TOperation operation) override;
};

// A component without a parent (a dataset-like one), written after the controls.
class TTestSource : public TComponent {
  RTL_DECLARE_CLASS(TTestSource, TComponent)
public:
  explicit TTestSource(TComponent* owner)
      : TComponent(owner), Params(std::make_unique<TCollection>(TTestColumn::StaticClass(), this)) {}
  bool Active = false;
  std::unique_ptr<TCollection> Params;  // written even when empty
  TCollection* GetParams() const { return Params.get(); }
  bool GetActive() const { return Active; }
  void SetActive(bool v) { Active = v; }
};

// The root: a form-like component with published fields and methods.
class TTestForm : public TComponent {
  RTL_DECLARE_CLASS(TTestForm, TComponent)
public:
  explicit TTestForm(TComponent* owner) : TComponent(owner) {}
  ~TTestForm() override;
  std::string Caption;
  std::string GetCaption() const { return Caption; }
  void SetCaption(const std::string& v) { Caption = v; }
  TTestControl* Button1 = nullptr;
  int Clicks = 0;
  int Changes = 0;
  int LoadedCount = 0;
  void Button1Click(TObject*) { ++Clicks; }
  void EditChange(TObject*) { ++Changes; }
  void GetChildren(const TGetChildProc& proc, TComponent* root) const override;
  void Loaded() override;
  std::vector<TTestControl*> Controls;  // top-level children in order
};

// A form class with a form resource chain: TTestBaseDialog has one, TTestOkDialog
// inherits it and adds its own.
class TTestBaseDialog : public TTestForm {
  RTL_DECLARE_CLASS(TTestBaseDialog, TTestForm)
public:
  explicit TTestBaseDialog(TComponent* owner) : TTestForm(owner) {}
  void AfterConstruction() override;
  TTestControl* btn_Ok = nullptr;
};

class TTestOkDialog : public TTestBaseDialog {
  RTL_DECLARE_CLASS(TTestOkDialog, TTestBaseDialog)
public:
  explicit TTestOkDialog(TComponent* owner) : TTestBaseDialog(owner) {}
  TTestControl* edt_Name = nullptr;
  int OkClicks = 0;
  void btn_OkClick(TObject*) { ++OkClicks; }
};

// A frame: its own components come from its resource; forms place it `inline`.
class TTestFrame : public TTestControl {
  RTL_DECLARE_CLASS(TTestFrame, TTestControl)
public:
  explicit TTestFrame(TComponent* owner) : TTestControl(owner) {}
  void AfterConstruction() override;
  RTL_PUBLISHED_COMPONENT(TTestControl, edtBusca);
};

// The text the writer gives root and the components on it.
inline std::string WrittenText(const TComponent* root, const TDfmFormat& format = {}) {
  return FormatDfmObject(*BuildDfmObject(root), format);
}

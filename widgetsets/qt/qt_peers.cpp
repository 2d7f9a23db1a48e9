// The peer classes of the controls the package's dialogs use, registered by control
// class (a class without one of its own gets its nearest ancestor's, a class none of
// whose ancestors is here a plain container).
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTabBar>
#include <QTableView>

#include "qt/qt_peer.h"
#include "qt/qt_widgetset.h"
#include "vcl/buttons.h"
#include "vcl/checklst.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"
#include "vcl/user_input.h"
#include "vcl/valedit.h"

namespace {

// The place of each item's button in a radio group, for whoever sends it input.
constexpr const char* kItemProperty = "zorvItem";

// Gives the horizontal part only; callers that need a vertical place or it in themselves
// (Qt::AlignVCenter for a panel, Qt::AlignTop for a static text). An alignment that is neither
// right nor centred falls to the left.
Qt::Alignment QtAlignment(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
  }
}

}  // namespace

// A negative width takes the whole bitmap, a smaller one cuts the image off on the right: a 32
// pixel wide strip of two glyphs read with width 16 yields the first glyph. An empty bitmap gives
// a null image, which callers turn into an empty pixmap.
QImage QtImage(const TBitmap& bitmap, bool transparent, int width) {
  if (bitmap.Empty()) return {};
  int w = width < 0 ? bitmap.Width() : std::min(width, bitmap.Width());
  QImage image(w, bitmap.Height(), QImage::Format_ARGB32);
  // Read from the bitmap itself, before any cut, so the bottom-left pixel stays the reference
  // whatever the width. It is compared with pixels of the same 0xRRGGBB form.
  uint32_t clear = bitmap.Pixel(0, bitmap.Height() - 1);
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t rgb = bitmap.Pixel(x, y);
      // The model's pixels carry no alpha, so an opaque one needs 0xFF put in the top byte:
      // 0x00FF00 becomes 0xFF00FF00. Without it Qt would paint the pixel as fully transparent,
      // which is what the plain 0 does for the clear colour.
      image.setPixel(x, y, transparent && rgb == clear ? 0 : (0xFF000000u | rgb));
    }
  return image;
}

namespace {

// Fills the widget's background with the control's colour.
void FillBackground(QWidget* widget, int color, QPalette::ColorRole role = QPalette::Window) {
  QColor qcolor = QtColor(color);
  // An invalid colour leaves the palette and the fill as they were.
  if (!qcolor.isValid()) return;
  QPalette palette = widget->palette();
  // The role says which surface is coloured: Window for plain widgets, Base for the field behind
  // the text of edits, lists and combos.
  palette.setColor(role, qcolor);
  widget->setPalette(palette);
  // Qt does not paint a plain child widget's background unless asked, so without this the parent
  // would show through despite the palette.
  widget->setAutoFillBackground(true);
}

// Check boxes and radio buttons take a click anywhere on them, as the platform's do
// (Qt's only on the mark and the text).
template <class B>
class TWholeButton : public B {
public:
  using B::B;

protected:
  // Qt asks this for each mouse press and release on the button, so the whole rectangle counts,
  // the empty space right of the text included.
  bool hitButton(const QPoint& at) const override { return this->rect().contains(at); }
};

// ---- Containers ----

// Any windowed control no class here knows: a plain widget in its colour.
class TContainerPeer : public TQtPeer {
public:
  // The parent widget is looked up before the base takes the new widget over. The factory calls
  // ReadAll after construction, so the constructor reads nothing of the control: the virtual Read
  // methods of a derived peer are not reachable yet from here.
  explicit TContainerPeer(TControl* control) : TQtPeer(control, new QWidget(ParentWidgetFor(control))) {
    TakePlainClicks();
  }

protected:
  void ReadColor() override { FillBackground(Widget(), Control()->Color()); }
};

// A form: a window of its own, its client area at the form's client size. The window's
// close button asks the model's form to close (CloseQuery, OnClose, the modal result).
class TFormPeer : public TQtPeer {
public:
  // Made without a parent, so it starts as a top-level window. If it is put inside another widget
  // later, isWindow() turns false, and ReadBounds and ReadStyle go by that.
  explicit TFormPeer(TControl* control) : TQtPeer(control, new QWidget(nullptr, Qt::Window)) {
    Widget()->installEventFilter(&fCloser);
    fCloser.Peer = this;
  }
  // The style is read last because the window flags and the size limits both follow the border
  // style, and ReadStyle ends in ReadBounds.
  void ReadAll() override {
    TQtPeer::ReadAll();
    ReadStyle(nullptr);
  }

protected:
  TCustomForm* Form() const { return static_cast<TCustomForm*>(Control()); }
  // A form shown inside another window (the IDE's form preview) keeps the place it was
  // given there, whatever its position and border in the model.
  void ReadBounds() override {
    if (Widget()->isWindow()) Widget()->move(Form()->Left(), Form()->Top());
    // Qt's resize on a window sets the area inside the frame, so the model's client size fits
    // without adding borders or a title bar.
    Widget()->resize(Form()->ClientWidth(), Form()->ClientHeight());
    // With these two border styles the user may drag the window's edges; with the others the
    // minimum and maximum size are both set to the client size, so Qt allows no resizing.
    if (Form()->BorderStyle() != bsSizeable && Form()->BorderStyle() != bsSizeToolWin)
      Widget()->setFixedSize(Form()->ClientWidth(), Form()->ClientHeight());
  }
  // Shown and hidden by the widgetset (ShowForm, HideForm), modal or not.
  void ReadVisible() override {}
  // A window title draws no mnemonic, so the mark would show up as a plain character.
  void ReadText() override { Widget()->setWindowTitle(WithoutAccelerator(Form()->Caption())); }
  void ReadColor() override { FillBackground(Widget(), Form()->Color()); }
  void ReadStyle(const TPeerProperty* property) override {
    (void)property;
    // For an embedded form the flags are left alone: setting Qt::Window or the like would tear the
    // widget out of its host and make it a window again. Its size still follows the model.
    if (!Widget()->isWindow()) return ReadBounds();
    Qt::WindowFlags flags = Qt::Window;
    switch (Form()->BorderStyle()) {
      case bsDialog: flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
      case bsNone: flags = Qt::Window | Qt::FramelessWindowHint; break;
      case bsToolWindow:
      // Both tool window styles share one flag; whether the user can resize the window is settled
      // in ReadBounds.
      case bsSizeToolWin: flags = Qt::Tool; break;
      default: break;
    }
    // setWindowFlags hides a widget that is on screen, so the visible state is noted first and the
    // window shown again afterwards.
    bool shown = Widget()->isVisible();
    if (Widget()->windowFlags() != flags) {
      Widget()->setWindowFlags(flags);
      if (shown) Widget()->show();
    }
    ReadBounds();
  }

private:
  // An event filter on the form's window that turns Qt's Close event into input for the model, so
  // the model decides whether the window goes.
  struct TCloser : QObject {
    TFormPeer* Peer = nullptr;
    bool eventFilter(QObject* watched, QEvent* event) override {
      (void)watched;
      // If the model's form is no longer visible there is nothing left to ask, and Qt closes the
      // widget in its usual way.
      if (event->type() != QEvent::Close || !Peer->Form()->Visible()) return false;
      // Ignoring the event and returning true keeps the window open at this point. When the model
      // agrees to close, it is hidden through the widgetset rather than by this event.
      event->ignore();
      TCustomForm* form = Peer->Form();
      // The lambda holds the form, not this filter or the peer, and nothing after the call reads
      // either of them.
      Peer->Deliver([form] { UserInput::CloseWindow(form); });
      return true;
    }
  } fCloser;
};

// A frame for the bevels with a label on it for the caption. The label is a sibling of the child
// controls' widgets, so its place at the bottom of the stack and its blindness to the mouse both
// matter.
class TPanelPeer : public TQtPeer {
public:
  explicit TPanelPeer(TControl* control) : TQtPeer(control, new QFrame(ParentWidgetFor(control))) {
    fCaption = new QLabel(Widget());
    // Put at the bottom of the stack so that the panel's child controls cover the caption and not
    // the other way round.
    fCaption->lower();
    // The caption is drawn on the panel: the mouse is the panel's.
    fCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    TakePlainClicks();
  }

protected:
  TCustomPanel* Panel() const { return static_cast<TCustomPanel*>(Control()); }
  QFrame* Frame() const { return static_cast<QFrame*>(Widget()); }
  void ReadBounds() override {
    TQtPeer::ReadBounds();
    // The label spans the whole panel, so aligning its text in ReadStyle aligns it to the panel.
    // It must be sized again with each change of bounds, since no layout does it.
    fCaption->setGeometry(0, 0, Panel()->Width(), Panel()->Height());
  }
  void ReadText() override { fCaption->setText(WithoutAccelerator(Panel()->Caption())); }
  void ReadColor() override { FillBackground(Widget(), Panel()->Color()); }
  void ReadStyle(const TPeerProperty* property) override {
    (void)property;
    TBevelCut outer = Panel()->BevelOuter();
    // Qt's frame has a single bevel to show: the outer one decides between sunken and raised, and
    // the frame disappears only when both cuts are bvNone.
    if (outer == bvNone && Panel()->BevelInner() == bvNone) Frame()->setFrameStyle(QFrame::NoFrame);
    else Frame()->setFrameStyle(QFrame::Panel | (outer == bvLowered ? QFrame::Sunken : QFrame::Raised));
    Frame()->setLineWidth(Panel()->BevelWidth());
    // The model's alignment is horizontal only; the caption is centred vertically in all cases.
    fCaption->setAlignment(QtAlignment(Panel()->Alignment()) | Qt::AlignVCenter);
  }

private:
  // A child of the panel's widget, so Qt deletes it along with that widget.
  QLabel* fCaption;
};

class TGroupBoxPeer : public TQtPeer {
public:
  explicit TGroupBoxPeer(TControl* control) : TQtPeer(control, new QGroupBox(ParentWidgetFor(control))) {
    TakePlainClicks();
  }

protected:
  // The caption keeps its accelerator mark, because QGroupBox reads the mark itself and underlines
  // the letter.
  void ReadText() override { static_cast<QGroupBox*>(Widget())->setTitle(QStr(Control()->Caption())); }
  void ReadColor() override { FillBackground(Widget(), Control()->Color()); }
};

// A radio group: its items as radio buttons in its columns, filled down each column.
class TRadioGroupPeer : public TGroupBoxPeer {
public:
  explicit TRadioGroupPeer(TControl* control) : TGroupBoxPeer(control) {
    // Owned by the group box widget. Each button's id in the group is its item's index, and the
    // click handler, ReadValue and Arrange rely on that.
    fGroup = new QButtonGroup(Widget());
    // idClicked comes from clicks and not from setChecked, so ReadValue does not set it off. Qt
    // has already moved the mark by then; the Update after Deliver reads ItemIndex back, so a
    // choice the model refused returns the mark to the former button.
    QObject::connect(fGroup, &QButtonGroup::idClicked, [this](int index) {
      if (Reading()) return;
      TCustomRadioGroup* group = Group();
      Deliver([group, index] { UserInput::Choose(group, index); });
      Update(TPeerChange::Value, nullptr);
    });
  }

protected:
  TCustomRadioGroup* Group() const { return static_cast<TCustomRadioGroup*>(Control()); }
  void ReadBounds() override {
    TGroupBoxPeer::ReadBounds();
    Arrange();
  }
  void ReadItems(const TPeerProperty* property) override {
    (void)property;
    // buttons() returns a copy of the list, so deleting while looping is fine; a deleted button
    // leaves the group by itself.
    for (QAbstractButton* button : fGroup->buttons()) delete button;
    TStrings* items = Group()->Items();
    for (int i = 0; i < items->Count(); ++i) {
      auto* button = new TWholeButton<QRadioButton>(QStr(items->Strings(i)), Widget());
      button->setProperty(kItemProperty, i);
      fGroup->addButton(button, i);
      // Qt keeps a child hidden if it is added to a parent already on screen, so the items of a
      // list changed at run time would not appear without this.
      button->show();
    }
    Arrange();
    // The new buttons are all unmarked, so the model's choice has to be put back after each
    // rebuild.
    ReadValue(nullptr);
  }
  void ReadValue(const TPeerProperty* property) override {
    (void)property;
    int index = Group()->ItemIndex();
    // An exclusive group refuses to unmark its marked button. Switched off for the loop, the group
    // can end with no mark at all, as ItemIndex -1 requires.
    fGroup->setExclusive(false);
    for (QAbstractButton* button : fGroup->buttons()) button->setChecked(fGroup->id(button) == index);
    fGroup->setExclusive(true);
  }
  void ReadStyle(const TPeerProperty* property) override {
    (void)property;
    Arrange();
  }

private:
  // The items' places as the platform lays them out: the area below the caption split
  // into columns, each item a row of equal height.
  void Arrange() {
    QList<QAbstractButton*> buttons = fGroup->buttons();
    // With no items rows would be 0, and the divisions below would divide by zero.
    if (buttons.isEmpty()) return;
    int columns = std::max(1, Group()->Columns());
    // Rounded up so that no item is left without a cell: 5 items in 2 columns give (5 + 2 - 1) / 2
    // = 3 rows, with items 0 to 2 in the first column and 3 and 4 in the second.
    int rows = (static_cast<int>(buttons.size()) + columns - 1) / columns;
    // 14 pixels are kept free at the top, 4 at the bottom and 8 on each side. A group of 216 by
    // 108 leaves 200 by 90; with 3 rows and 2 columns each cell is 100 by 30, and item 4 lands at
    // x = 8 + 100 and y = 14 + 30.
    int top = 14, width = Group()->Width() - 16, height = Group()->Height() - top - 4;
    int rowHeight = std::max(1, height / rows), columnWidth = width / columns;
    for (QAbstractButton* button : buttons) {
      // The place comes from the id, not from the button's position in the list.
      int i = fGroup->id(button);
      button->setGeometry(8 + (i / rows) * columnWidth, top + (i % rows) * rowHeight, columnWidth, rowHeight);
    }
  }

  QButtonGroup* fGroup;
};

// A page control: its tabs along the top, its sheets (controls of their own) at the
// bounds the model gives them; a tab the user picks asks the model to switch pages.
class TPageControlPeer : public TQtPeer {
public:
  explicit TPageControlPeer(TControl* control) : TQtPeer(control, new QWidget(ParentWidgetFor(control))) {
    // Frame, tab bar and the sheets' widgets are all children of one plain widget; the frame only
    // draws the border around the page area and holds nothing.
    fFrame = new QFrame(Widget());
    fFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    fTabs = new QTabBar(Widget());
    fTabs->setDrawBase(false);
    fTabs->setExpanding(false);
    // Unlike a click signal, currentChanged also fires when tabs are added, removed or selected by
    // code. The Reading check drops those echoes, and the range check drops the -1 sent when no
    // tab is left.
    QObject::connect(fTabs, &QTabBar::currentChanged, [this](int tab) {
      if (Reading() || tab < 0 || tab >= static_cast<int>(fShown.size())) return;
      TPageControl* pages = Pages();
      // The page is fetched before Deliver, because the model's answer may rebuild fShown and
      // change what this index means.
      TTabSheet* page = fShown[tab];
      Deliver([pages, page] { UserInput::SelectPage(pages, page); });
      // The tab bar has switched already; reading ActivePage back returns it to the old tab if the
      // model kept its page.
      Update(TPeerChange::Value, nullptr);
    });
  }

protected:
  TPageControl* Pages() const { return static_cast<TPageControl*>(Control()); }
  void ReadBounds() override {
    TQtPeer::ReadBounds();
    TRect client = Pages()->AlignRect();
    // Places follow the top of the page area. With client.Top at 24 the tabs are 22 pixels high
    // and the frame starts at y = 20, so the tabs overlap the frame by two pixels and look joined
    // to it. The limits at 0 cover a page area that starts at the very top.
    fTabs->setGeometry(2, 0, Pages()->Width() - 4, std::max(0, client.Top - 2));
    fFrame->setGeometry(0, std::max(0, client.Top - 4), Pages()->Width(), Pages()->Height() - std::max(0, client.Top - 4));
    // Kept below the tabs, which must cover its upper edge, and below the sheets, which lie inside
    // it.
    fFrame->lower();
  }
  void ReadItems(const TPeerProperty* property) override {
    (void)property;
    while (fTabs->count() > 0) fTabs->removeTab(0);
    // Tabs and fShown are emptied and filled together: entry n of fShown has to be the page of tab
    // n.
    fShown.clear();
    for (int i = 0; i < Pages()->PageCount(); ++i) {
      TTabSheet* page = Pages()->Pages(i);
      // A page without a tab is skipped, so tab numbers and page numbers can differ. With pages A,
      // B, C and B hidden, tab 1 is C; hence the lookup through fShown instead of
      // Pages()->Pages(tab).
      if (!page->TabVisible()) continue;
      fShown.push_back(page);
      int tab = fTabs->addTab(QStr(page->Caption()));
      fTabs->setTabData(tab, QVariant::fromValue(static_cast<void*>(page)));
    }
    ReadValue(nullptr);
  }
  void ReadValue(const TPeerProperty* property) override {
    (void)property;
    auto current = std::find(fShown.begin(), fShown.end(), Pages()->ActivePage());
    // An active page that has no tab, or no active page at all, leaves no tab selected.
    fTabs->setCurrentIndex(current == fShown.end() ? -1 : static_cast<int>(current - fShown.begin()));
  }
  void Update(TPeerChange change, const TPeerProperty* property) override {
    // A sheet added, removed or renamed reaches the tabs as the page control's items.
    if (change == TPeerChange::Other) {
      // Rebuilding the tabs makes the bar send currentChanged several times. Outside a read scope
      // those would reach the model as the user picking pages.
      TReadScope reading(*this);
      ReadItems(nullptr);
    }
    TQtPeer::Update(change, property);
  }

private:
  QFrame* fFrame;
  QTabBar* fTabs;
  // The pages that have a tab, in tab order. They belong to the model, and the pointers are good
  // only until the next change of pages, which ReadItems must follow.
  std::vector<TTabSheet*> fShown;
};

class TTabSheetPeer : public TContainerPeer {
public:
  using TContainerPeer::TContainerPeer;

protected:
  // Its caption is its page control's tab.
  void ReadText() override {
    // A sheet that is in no page control yet, or whose page control has no peer, has nobody to
    // tell; the caption is picked up when the page control's peer reads its items.
    if (TPageControl* pages = static_cast<TTabSheet*>(Control())->PageControl())
      if (TQtPeer* peer = QtPeerOf(pages)) peer->Update(TPeerChange::Other, nullptr);
  }
};

// A scroll box: its controls on an area that scrolls once they reach past the box (the
// scroll bars show then). The model gives the box no border, as the package's dialogs
// set it (BorderStyle = bsNone).
class TScrollBoxPeer : public TQtPeer {
public:
  // The children go on a separate content widget that the scroll area moves behind its window,
  // which is why ChildParent returns that widget and not the scroll area.
  explicit TScrollBoxPeer(TControl* control) : TQtPeer(control, new QScrollArea(ParentWidgetFor(control))) {
    fContent = new QWidget;
    Area()->setFrameStyle(QFrame::NoFrame);
    // The scroll area takes ownership of the content here, so the peer never deletes it.
    Area()->setWidget(fContent);
    fContent->installEventFilter(&fFit);
    fFit.Peer = this;
    TakePlainClicks();
  }
  // fFit is a member of this class and is gone before the base destroys the widget. Taking the
  // filter off first keeps the content's last events from reaching a half-destroyed peer.
  ~TScrollBoxPeer() override { fContent->removeEventFilter(&fFit); }
  QWidget* ChildParent() const override { return fContent; }

protected:
  QScrollArea* Area() const { return static_cast<QScrollArea*>(Widget()); }
  void ReadBounds() override {
    TQtPeer::ReadBounds();
    Fit();
  }
  // The content is at least as large as the box, so it is the surface to colour.
  void ReadColor() override { FillBackground(fContent, Control()->Color()); }

private:
  // The area holds the box's client size and every control on it.
  void Fit() {
    // QRect's right and bottom are the last pixel inside, hence the + 1. In a box of 200 by 100, a
    // control at (10, 80) sized 50 by 60 has bottom 139, so the content becomes 200 by 140 and
    // scrolls. Without children the rectangle is null, its right and bottom are -1, and the box's
    // own size wins.
    QRect extent = fContent->childrenRect();
    fContent->resize(std::max(Control()->Width(), extent.right() + 1), std::max(Control()->Height(), extent.bottom() + 1));
  }
  // A control put on the area, moved or resized there: the area fits again.
  struct TFit : QObject {
    TScrollBoxPeer* Peer = nullptr;
    bool eventFilter(QObject* watched, QEvent* event) override {
      switch (event->type()) {
        case QEvent::ChildAdded:
          // ChildAdded is sent to the parent alone, so the same filter goes on the new child to
          // hear of its later moves and resizes. Children that are no widgets have no bounds and
          // are passed over.
          if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) child->installEventFilter(this);
          Peer->Fit();
          break;
        case QEvent::Move:
        case QEvent::Resize:
          // Fit resizes the content itself; reacting to that event too would make Fit call itself
          // again.
          if (watched != Peer->fContent) Peer->Fit();
          break;
        default: break;
      }
      // The filter only observes: the event goes on to the widget it was meant for.
      return false;
    }
  } fFit;
  QWidget* fContent;
};

// ---- Texts and images ----

// A static text: a caption in a window of its own, with its border and alignment.
class TStaticTextPeer : public TQtPeer {
public:
  explicit TStaticTextPeer(TControl* control) : TQtPeer(control, new QLabel(ParentWidgetFor(control))) {
    // Left to itself a QLabel guesses whether a text is markup, and a caption such as <b>x</b>
    // would lose its tags.
    Text()->setTextFormat(Qt::PlainText);
    TakePlainClicks();
  }

protected:
  TCustomStaticText* Model() const { return static_cast<TCustomStaticText*>(Control()); }
  QLabel* Text() const { return static_cast<QLabel*>(Widget()); }
  void ReadText() override { Text()->setText(WithoutAccelerator(Model()->Caption())); }
  void ReadColor() override { FillBackground(Widget(), Model()->Color()); }
  void ReadStyle(const TPeerProperty* property) override {
    (void)property;
    Text()->setAlignment(QtAlignment(Model()->Alignment()) | Qt::AlignTop);
    switch (Model()->BorderStyle()) {
      case sbsSingle: Text()->setFrameStyle(QFrame::Box | QFrame::Plain); break;
      case sbsSunken: Text()->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
      case sbsNone: Text()->setFrameStyle(QFrame::NoFrame); break;
    }
  }
};

class TLabelPeer : public TQtPeer {
public:
  // The mouse entering, moving over and leaving the label (the links turn blue), its clicks.
  explicit TLabelPeer(TControl* control) : TQtPeer(control, new QLabel(ParentWidgetFor(control))) {
    // Without tracking Qt reports mouse moves only while a button is held down.
    Widget()->setMouseTracking(true);
    TakePlainClicks();
  }

protected:
  TCustomLabel* Label() const { return static_cast<TCustomLabel*>(Control()); }
  QLabel* Text() const { return static_cast<QLabel*>(Widget()); }
  void ReadText() override {
    // With ShowAccelChar off the mark is an ordinary character of the caption and stays in the
    // text.
    Text()->setText(Label()->ShowAccelChar() ? WithoutAccelerator(Label()->Caption()) : QStr(Label()->Caption()));
  }
  void ReadColor() override {
    if (!Label()->Transparent()) FillBackground(Widget(), Label()->Color());
  }
  void ReadStyle(const TPeerProperty* property) override {
    (void)property;
    Qt::Alignment vertical = Label()->Layout() == tlCenter   ? Qt::AlignVCenter
                             : Label()->Layout() == tlBottom ? Qt::AlignBottom
                                                             : Qt::AlignTop;
    Text()->setAlignment(QtAlignment(Label()->Alignment()) | vertical);
    Text()->setWordWrap(Label()->WordWrap());
    Text()->setTextFormat(Qt::PlainText);
    // Transparent decides whether the label is filled, so switching it off must fill the label
    // even though the colour itself has not changed.
    ReadColor();
  }
};

class TImagePeer : public TQtPeer {
public:
  explicit TImagePeer(TControl* control) : TQtPeer(control, new QLabel(ParentWidgetFor(control))) {
    TakePlainClicks();
  }

protected:
  TImage* Image() const { return static_cast<TImage*>(Control()); }
  void ReadValue(const TPeerProperty* property) override {
    (void)property;
    // An empty picture gives a null image and so a null pixmap, which clears what the label showed
    // before. Transparency is worked into the pixels here, so a change of that setting needs the
    // image built anew.
    QImage image = QtImage(*Image()->Picture()->Bitmap(), Image()->Transparent());
    auto* label = static_cast<QLabel*>(Widget());
    label->setPixmap(QPixmap::fromImage(image));
    // Stretching fills the whole label without keeping the picture's proportions; the alignment
    // matters only when the picture is shown at its own size.
    label->setScaledContents(Image()->Stretch());
    label->setAlignment(Image()->Center() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
  }
  void ReadStyle(const TPeerProperty* property) override { ReadValue(property); }
  void Update(TPeerChange change, const TPeerProperty* property) override {
    // Picture changes that arrive as Other have no Read method of their own, so the image is read
    // again here before the base handles the notice.
    if (change == TPeerChange::Other) ReadValue(nullptr);
    TQtPeer::Update(change, property);
  }
};

class TProgressBarPeer : public TQtPeer {
public:
  explicit TProgressBarPeer(TControl* control) : TQtPeer(control, new QProgressBar(ParentWidgetFor(control))) {
    static_cast<QProgressBar*>(Widget())->setTextVisible(false);
  }

protected:
  void ReadValue(const TPeerProperty* property) override {
    (void)property;
    auto* bar = static_cast<QProgressBar*>(Widget());
    auto* model = static_cast<TProgressBar*>(Control());
    // The upper bound is never let below the lower one: Min 10 and Max 5 give the range 10 to 10.
    bar->setRange(model->Min(), std::max(model->Min(), model->Max()));
    // QProgressBar ignores a value outside its range and would keep showing the old one, so the
    // position is clamped. std::clamp in turn needs its bounds in order, which is why the same
    // corrected maximum is used.
    bar->setValue(std::clamp(model->Position(), model->Min(), std::max(model->Min(), model->Max())));
  }
  void ReadStyle(const TPeerProperty* property) override { ReadValue(property); }
};

// ---- Buttons ----

class TButtonPeer : public TQtPeer {
public:
  explicit TButtonPeer(TControl* control) : TQtPeer(control, new QPushButton(ParentWidgetFor(control))) {
    // In a Qt dialog a push button becomes the default when it gets the focus. Switched off, so
    // that the model's Default property alone decides, in ReadStyle.
    Button()->setAutoDefault(false);
    QObject::connect(Button(), &QPushButton::clicked, [this] {
      if (Reading()) return;
      TControl* control = Control();
      // No Update follows, unlike for a check box: a button has no value that would have to be
      // shown again.
      Deliver([control] { UserInput::Click(control); });
    });
  }

protected:
  QPushButton* Button() const { return static_cast<QPushButton*>(Widget()); }
  // The accelerator mark stays in, since QPushButton underlines the letter itself.
  void ReadText() override { Button()->setText(QStr(Control()->Caption())); }
  void ReadStyle(const TPeerProperty* property) override {
    (void)property;
    Button()->setDefault(static_cast<TButton*>(Control())->Default());
  }
};

class TBitBtnPeer : public TButtonPeer {
public:
  using TButtonPeer::TButtonPeer;

protected:
  void ReadStyle(const TPeerProperty* property) override {
    TButtonPeer::ReadStyle(property);
    auto* button = static_cast<TBitBtn*>(Control());
    const TBitmap& glyph = *button->Glyph();
    QIcon icon;
    if (!glyph.Empty()) {
      // A glyph bitmap can hold several states side by side, and only the first is shown. 32 by 16
      // pixels with NumGlyphs 2 give a 16 by 16 icon. A count below 1 is taken as 1, which also
      // keeps the division valid.
      int glyphs = std::max(1, button->NumGlyphs());
      icon = QIcon(QPixmap::fromImage(QtImage(glyph, true, glyph.Width() / glyphs)));
    } else {
      // Without a glyph of its own the button takes a standard icon by its kind, or none if
      // KindIcon has no match; a null icon also clears an earlier one.
      icon = KindIcon(button->Kind());
    }
    Button()->setIcon(icon);
    if (!icon.isNull()) {
      int side = glyph.Empty() ? 16 : glyph.Height();
      // Qt would fit the icon to the style's default size, so the glyph's own size is set;
      // standard icons are shown at 16 by 16.
      Button()->setIconSize(QSize(glyph.Empty() ? side : glyph.Width() / std::max(1, button->NumGlyphs()), side));
    }
  }
  void ReadValue(const TPeerProperty* property) override { ReadStyle(property); }

private:
  QIcon KindIcon(TBitBtnKind kind) const {
    QStyle* style = Widget()->style();
    switch (kind) {
      case bkOK:
      case bkYes:
      case bkAll: return style->standardIcon(QStyle::SP_DialogOkButton);
      case bkCancel:
      case bkNo:
      case bkAbort: return style->standardIcon(QStyle::SP_DialogCancelButton);
      case bkClose: return style->standardIcon(QStyle::SP_DialogCloseButton);
      case bkHelp: return style->standardIcon(QStyle::SP_DialogHelpButton);
      case bkRetry: return style->standardIcon(QStyle::SP_BrowserReload);
      default: return {};
    }
  }
};

// A check box: a click goes to the model, which toggles it (or refuses); the box shows
// what the model holds.
class TCheckBoxPeer : public TQtPeer {
public:
  explicit TCheckBoxPeer(TControl* control) : TQtPeer(control, new TWholeButton<QCheckBox>(ParentWidgetFor(control))) {
    // Qt has toggled the box before it sends clicked, while the model toggles for itself. The
    // Update afterwards sets the box to the model's state, which also undoes the mark if the model
    // refused.
    QObject::connect(Box(), &QCheckBox::clicked, [this] {
      if (Reading()) return;
      TControl* control = Control();
      Deliver([control] { UserInput::Click(control); });
      Update(TPeerChange::Value, nullptr);
    });
  }

protected:
  QCheckBox* Box() const { return static_cast<QCheckBox*>(Widget()); }
  void ReadText() override { Box()->setText(QStr(Control()->Caption())); }
  void ReadValue(const TPeerProperty* property) override {
    (void)property;
    auto* model = static_cast<TCustomCheckBox*>(Control());
    Box()->setTristate(model->AllowGrayed());
    Box()->setCheckState(model->State() == cbChecked   ? Qt::Checked
                         : model->State() == cbGrayed ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
  }
  // AllowGrayed comes in as style but is applied together with the state, so both notices lead to
  // the same reading.
  void ReadStyle(const TPeerProperty* property) override { ReadValue(property); }
};

// ---- Edits and lists ----

// An edit: what the user types goes to the model (read-only, maximum length, letter
// case apply there); the edit then shows what the model took.
class TEditPeer : public TQtPeer {
public:
  explicit TEditPeer(TControl* control) : TQtPeer(control, new QLineEdit(ParentWidgetFor(control))) {
    // textEdited is sent for the user's typing and not for setText. The Update then shows the text
    // as the model took it, for instance cut to the maximum length.
    QObject::connect(Line(), &QLineEdit::textEdited, [this](const QString& text) {
      if (Reading()) return;
      auto* edit = static_cast<TCustomEdit*>(Control());
      std::string typed = StdStr(text);
      Deliver([edit, typed] { UserInput::TypeText(edit, typed); });
      Update(TPeerChange::Text, nullptr);
    });
  }

protected:
  QLineEdit* Line() const { return static_cast<QLineEdit*>(Widget()); }
  void ReadText() override {
    QString text = QStr(Control()->Text());
    // setText moves the cursor to the end and drops the selection, so writing back an unchanged
    // text after each key would disturb someone typing in the middle.
    if (Line()->text() != text) Line()->setText(text);
  }
  void ReadColor() override { FillBackground(Widget(), Control()->Color(), QPalette::Base); }
  void ReadStyle(const TPeerProperty* property) override {
    (void)property;
    auto* edit = static_cast<TCustomEdit*>(Control());
    Line()->setReadOnly(edit->ReadOnly());
    // No password character may come as an empty string or as a single zero character, and both
    // mean plain text. With any other one the text is masked by Qt's own symbol, not by the
    // character given.
    Line()->setEchoMode(edit->PasswordChar().empty() || edit->PasswordChar() == std::string(1, '\0')
                            ? QLineEdit::Normal
                            : QLineEdit::Password);
  }
};

class TMemoPeer : public TQtPeer {
public:
  explicit TMemoPeer(TControl* control) : TQtPeer(control, new QPlainTextEdit(ParentWidgetFor(control))) {
    // textChanged is also sent when code changes the text, unlike the line edit's textEdited, so
    // the Reading check is what keeps setPlainText from coming back as typing.
    QObject::connect(Text(), &QPlainTextEdit::textChanged, [this] {
      if (Reading()) return;
      auto* memo = static_cast<TCustomMemo*>(Control());
      // Qt separates lines with \n and the model with \r\n: "a\nb" goes to the model as "a\r\nb".
      // ReadText does the reverse, and the two must stay matched or its comparison would find a
      // difference each time.
      std::string typed = StdStr(Text()->toPlainText().replace("\n", "\r\n"));
      Deliver([memo, typed] { UserInput::TypeText(memo, typed); });
    });
  }

protected:
  QPlainTextEdit* Text() const { return static_cast<QPlainTextEdit*>(Widget()); }
  bool WantsKey(const QWidget* pressedIn, uint16_t key, unsigned shift) const override {
    (void)pressedIn;
    // Enter belongs to the memo only when pressed without modifiers and when the model wants
    // returns; otherwise it is left to the form.
    return key == VK_RETURN && shift == 0 && static_cast<TCustomMemo*>(Control())->WantReturns();
  }
  void ReadText() override {
    QString text = QStr(Control()->Text()).replace("\r\n", "\n");
    // setPlainText resets the cursor and the undo history, so it is called only for a text that
    // really differs.
    if (Text()->toPlainText() != text) Text()->setPlainText(text);
  }
  void ReadItems(const TPeerProperty* property) override {
    (void)property;
    ReadText();
  }
  void ReadColor() override { FillBackground(Widget(), Control()->Color(), QPalette::Base); }
  void ReadStyle(const TPeerProperty* property) override {
    (void)property;
    auto* memo = static_cast<TCustomMemo*>(Control());
    Text()->setReadOnly(memo->ReadOnly());
    Text()->setLineWrapMode(memo->WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  }
};

class TComboBoxPeer : public TQtPeer {
public:
  explicit TComboBoxPeer(TControl* control) : TQtPeer(control, new QComboBox(ParentWidgetFor(control))) {
    // activated is sent when the user picks an item, even the one already current, and not when
    // the index is set by code.
    QObject::connect(Combo(), &QComboBox::activated, [this](int index) {
      if (Reading()) return;
      TCustomComboBox* combo = Model();
      Deliver([combo, index] { UserInput::Choose(combo, index); });
      Update(TPeerChange::Value, nullptr);
    });
  }

protected:
  QComboBox* Combo() const { return static_cast<QComboBox*>(Widget()); }
  TCustomComboBox* Model() const { return static_cast<TCustomComboBox*>(Control()); }
  void ReadItems(const TPeerProperty* property) override {
    (void)property;
    Combo()->clear();
    TStrings* items = Model()->Items();
    for (int i = 0; i < items->Count(); ++i) Combo()->addItem(QStr(items->Strings(i)));
    // Filling an empty combo can make its first item current, so the model's index is set after
    // the items are in.
    ReadValue(nullptr);
  }
  void ReadValue(const TPeerProperty* property) override {
    (void)property;
    // The index goes first because it replaces the text of an editable combo; the model's own text
    // is then written over it. An ItemIndex of -1 selects no item.
    Combo()->setCurrentIndex(Model()->ItemIndex());
    // A text that is no item (a lookup's key shown before its list) shows all the same.
    if (Combo()->isEditable()) Combo()->setEditText(QStr(Model()->Text()));
    else Combo()->setPlaceholderText(Model()->ItemIndex() < 0 ? QStr(Model()->Text()) : QString());
  }
  void ReadText() override { ReadValue(nullptr); }
  void ReadColor() override { FillBackground(Widget(), Control()->Color(), QPalette::Base); }
  void ReadStyle(const TPeerProperty* property) override {
    bool editable = Model()->Style() == csDropDown || Model()->Style() == csSimple;
    // Each switch to editable creates a new line edit, so textEdited is connected right then and
    // once per line edit. Connecting on every style notice would deliver each key several times.
    if (Combo()->isEditable() != editable) {
      Combo()->setEditable(editable);
      if (editable)
        QObject::connect(Combo()->lineEdit(), &QLineEdit::textEdited, [this](const QString& text) {
          if (Reading()) return;
          TCustomComboBox* combo = Model();
          std::string typed = StdStr(text);
          Deliver([combo, typed] { UserInput::TypeText(combo, typed); });
        });
    }
    // Switching between editable and fixed changes where the text is shown, so index and text are
    // put in again.
    ReadValue(property);
  }
};

class TListBoxPeer : public TQtPeer {
public:
  explicit TListBoxPeer(TControl* control) : TQtPeer(control, new QListWidget(ParentWidgetFor(control))) {
    // Sent for clicks and arrow keys but also when code changes the row; clearing the list reports
    // -1, which is no choice of the user.
    QObject::connect(List(), &QListWidget::currentRowChanged, [this](int row) {
      if (Reading() || row < 0) return;
      auto* list = static_cast<TCustomListBox*>(Control());
      Deliver([list, row] { UserInput::Choose(list, row); });
      Update(TPeerChange::Value, nullptr);
    });
  }

protected:
  QListWidget* List() const { return static_cast<QListWidget*>(Widget()); }
  void ReadItems(const TPeerProperty* property) override {
    (void)property;
    List()->clear();
    TStrings* items = static_cast<TCustomListBox*>(Control())->Items();
    for (int i = 0; i < items->Count(); ++i) List()->addItem(QStr(items->Strings(i)));
    // The line states are set once the items exist; ReadValue sets them again, because it also
    // runs on its own when only the value changed.
    ReadLines();
    ReadValue(nullptr);
  }
  void ReadValue(const TPeerProperty* property) override {
    (void)property;
    List()->setCurrentRow(static_cast<TCustomListBox*>(Control())->ItemIndex());
    ReadLines();
  }
  void ReadColor() override { FillBackground(Widget(), Control()->Color(), QPalette::Base); }
  // Per line state the list shows beyond its text (the check marks of a check list).
  virtual void ReadLines() {}
};

// A check list: a tick the user gives a line goes to the model (UserInput::TickLine), which may
// refuse it (a disabled line); the marks show what the model holds.
class TCheckListBoxPeer : public TListBoxPeer {
public:
  explicit TCheckListBoxPeer(TControl* control) : TListBoxPeer(control) {
    // itemChanged is sent for any change to an item, including the flags and marks that ReadLines
    // sets, so the Reading check is essential here. A mark that is not fully checked is delivered
    // as not ticked.
    QObject::connect(List(), &QListWidget::itemChanged, [this](QListWidgetItem* item) {
      if (Reading()) return;
      auto* list = static_cast<TCheckListBox*>(Control());
      int row = List()->row(item);
      bool ticked = item->checkState() == Qt::Checked;
      Deliver([list, row, ticked] { UserInput::TickLine(list, row, ticked); });
      Update(TPeerChange::Value, nullptr);
    });
  }

protected:
  void ReadLines() override {
    auto* list = static_cast<TCheckListBox*>(Control());
    // The loop runs over the widget's lines and asks the model for the same numbers, so ReadItems
    // must have filled the list from the model first.
    for (int i = 0; i < List()->count(); ++i) {
      QListWidgetItem* item = List()->item(i);
      item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable |
                     (list->ItemEnabled(i) ? Qt::ItemIsEnabled : Qt::NoItemFlags));
      // A list item shows a check box only once a check state has been set, so unticked lines need
      // theirs set as well.
      item->setCheckState(list->State(i) == cbChecked   ? Qt::Checked
                          : list->State(i) == cbGrayed ? Qt::PartiallyChecked
                                                       : Qt::Unchecked);
    }
  }
};

// A hot-key control: the key combination as text; a combination pressed in it goes to
// the model.
class THotKeyPeer : public TQtPeer {
public:
  explicit THotKeyPeer(TControl* control) : TQtPeer(control, new QLineEdit(ParentWidgetFor(control))) {
    // Read-only, so that pressed characters are not typed into the field; its text comes from
    // ReadValue alone.
    static_cast<QLineEdit*>(Widget())->setReadOnly(true);
    Widget()->installEventFilter(&fKeys);
    fKeys.Peer = this;
  }

  // Every combination pressed in it is its value, not the form's shortcut.
  bool WantsKey(const QWidget* pressedIn, uint16_t key, unsigned shift) const override {
    (void)pressedIn;
    (void)shift;
    // Enter and Esc stay with the form, with or without modifiers.
    return key != VK_RETURN && key != VK_ESCAPE;
  }

protected:
  void ReadValue(const TPeerProperty* property) override {
    (void)property;
    auto* hotKey = static_cast<THotKey*>(Control());
    static_cast<QLineEdit*>(Widget())->setText(QStr(ShortCutToText(static_cast<TShortCut>(hotKey->HotKey()))));
  }
  void ReadColor() override { FillBackground(Widget(), Control()->Color(), QPalette::Base); }

private:
  struct TKeys : QObject {
    THotKeyPeer* Peer = nullptr;
    bool eventFilter(QObject* watched, QEvent* event) override {
      (void)watched;
      if (event->type() != QEvent::KeyPress) return false;
      auto* key = static_cast<QKeyEvent*>(event);
      int code = key->key();
      // 0 stands for a key that can be no hot key here. Letters and digits have virtual key codes
      // equal to their characters, and the function keys run on from 0x70, so F5 gives 0x70 + 4 =
      // 0x74.
      uint16_t vk = 0;
      if (code >= Qt::Key_A && code <= Qt::Key_Z) vk = static_cast<uint16_t>('A' + (code - Qt::Key_A));
      else if (code >= Qt::Key_0 && code <= Qt::Key_9) vk = static_cast<uint16_t>('0' + (code - Qt::Key_0));
      else if (code >= Qt::Key_F1 && code <= Qt::Key_F12) vk = static_cast<uint16_t>(0x70 + (code - Qt::Key_F1));
      // Other keys go on to the widget, so Tab, for one, still moves the focus.
      if (vk == 0) return false;
      TShiftState shift = 0;
      if (key->modifiers() & Qt::ShiftModifier) shift |= ssShift;
      if (key->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
      if (key->modifiers() & Qt::AltModifier) shift |= ssAlt;
      auto* hotKey = static_cast<THotKey*>(Peer->Control());
      Peer->Deliver([hotKey, vk, shift] { UserInput::PressHotKey(hotKey, vk, shift); });
      Peer->Update(TPeerChange::Value, nullptr);
      // The key is used up even if the model refused it; the Update before has put the model's
      // combination back in the field.
      return true;
    }
  } fKeys;
};

// A value list: its key and value columns under their titles; a cell the user edits
// and a row deleted (Ctrl+Del) go to the model, which may refuse them.
class TValueListModel : public TQtTableModel {
public:
  TValueListModel(TQtPeer* peer, TValueListEditor* list) : TQtTableModel(peer), fList(list) {}
  // A table has no rows below a cell, so a valid parent gets 0, here and for the columns.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : fList->Strings()->Count(); }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // The view's rows leave out the title row that the control counts: with FixedRows 1, view row
    // 0 is grid row 1. The same shift is needed wherever a row passes between view and model.
    // Display and edit roles share the text, so an editor opens with what the cell shows.
    return QStr(fList->Cells(index.column(), index.row() + fList->FixedRows()));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // A column without a title caption gets no text from here, which also keeps the index inside
    // the list.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= fList->TitleCaptions()->Count()) return {};
    return QStr(fList->TitleCaptions()->Strings(section));
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    (void)index;
    // Keys and values can both be opened for editing; whether a new text is accepted is the
    // model's decision when it gets it.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole) return false;
    TValueListEditor* list = fList;
    int col = index.column(), row = index.row() + fList->FixedRows();
    std::string text = StdStr(value.toString());
    // Nothing is stored here: the text goes to the control, and data() reads it back from there.
    Commit([list, col, row, text] { UserInput::EditCell(list, col, row, text); });
    // Sent whether or not the control took the text, so the view asks again and a refused edit
    // shows the old value.
    emit dataChanged(index, index);
    return true;
  }

private:
  TValueListEditor* fList;
};

class TValueListPeer : public TQtTablePeer {
public:
  explicit TValueListPeer(TControl* control) : TQtTablePeer(control) {
    fModel = new TValueListModel(this, List());
    SetModel(fModel);
    View()->horizontalHeader()->setStretchLastSection(true);
    View()->setSelectionBehavior(QAbstractItemView::SelectRows);
    View()->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter sees the view's keys before the view does, which lets it take Ctrl+Del for
    // itself.
    View()->installEventFilter(&fKeys);
    fKeys.Peer = this;
  }
  // Ctrl+Del deletes a row.
  bool WantsKey(const QWidget* pressedIn, uint16_t key, unsigned shift) const override {
    // The modifiers must be exactly Ctrl here; other keys are judged by the table peer, which
    // knows about cell editors.
    return (key == 0x2E && shift == ssCtrl) || TQtTablePeer::WantsKey(pressedIn, key, shift);
  }

protected:
  TValueListEditor* List() const { return static_cast<TValueListEditor*>(Control()); }
  void CurrentMoved(int line, int col) override {
    TValueListEditor* list = List();
    int row = line + list->FixedRows();
    // When the view's current cell merely follows the model there is nothing to tell, and
    // delivering it would send the model's own move back to it.
    if (list->Col() == col && list->Row() == row) return;
    Deliver([list, col, row] { UserInput::SelectCell(list, col, row); });
  }
  void ReadItems(const TPeerProperty* property) override {
    (void)property;
    fModel->Reset();
    View()->horizontalHeader()->setVisible(List()->FixedRows() > 0);
    // The key column gets half the width; the value column is the stretched last section and takes
    // what is left.
    View()->setColumnWidth(0, List()->Width() / 2);
  }
  void ReadStyle(const TPeerProperty* property) override {
    (void)property;
    View()->verticalHeader()->setDefaultSectionSize(List()->DefaultRowHeight());
    // The title row and its captions depend on the style as well, so header and rows are read
    // again.
    ReadItems(nullptr);
  }

private:
  struct TKeys : QObject {
    TValueListPeer* Peer = nullptr;
    bool eventFilter(QObject* watched, QEvent* event) override {
      (void)watched;
      if (event->type() != QEvent::KeyPress) return false;
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() != Qt::Key_Delete || !(key->modifiers() & Qt::ControlModifier)) return false;
      int line = Peer->View()->currentIndex().row();
      // With no current row there is nothing to delete, but the key still counts as handled.
      if (line < 0) return true;
      TValueListEditor* list = Peer->List();
      int row = line + list->FixedRows();
      Peer->Deliver([list, row] { UserInput::DeleteRow(list, row); });
      // The rows are read again whatever the model did: after a deletion the following ones move
      // up, after a refusal they stay.
      Peer->ReadItems(nullptr);
      return true;
    }
  } fKeys;
  TValueListModel* fModel;
};

}  // namespace

// Each factory builds the peer and then calls its ReadAll. A derived control needs a line of its
// own only where its peer differs: without the one for TBitBtn it would get TButton's peer and
// show no glyph, and a check list would lose its marks.
void RegisterQtPeers(TWidgetSet& widgetset) {
  // The fallback for windowed controls with no registered class among their ancestors.
  widgetset.RegisterContainerPeer(QtPeerFactory<TContainerPeer>());
  widgetset.RegisterPeerClass(TCustomForm::StaticClass(), QtPeerFactory<TFormPeer>());
  widgetset.RegisterPeerClass(TCustomPanel::StaticClass(), QtPeerFactory<TPanelPeer>());
  widgetset.RegisterPeerClass(TCustomGroupBox::StaticClass(), QtPeerFactory<TGroupBoxPeer>());
  widgetset.RegisterPeerClass(TCustomRadioGroup::StaticClass(), QtPeerFactory<TRadioGroupPeer>());
  widgetset.RegisterPeerClass(TPageControl::StaticClass(), QtPeerFactory<TPageControlPeer>());
  widgetset.RegisterPeerClass(TTabSheet::StaticClass(), QtPeerFactory<TTabSheetPeer>());
  widgetset.RegisterPeerClass(TScrollBox::StaticClass(), QtPeerFactory<TScrollBoxPeer>());
  widgetset.RegisterPeerClass(TCustomLabel::StaticClass(), QtPeerFactory<TLabelPeer>());
  widgetset.RegisterPeerClass(TCustomStaticText::StaticClass(), QtPeerFactory<TStaticTextPeer>());
  widgetset.RegisterPeerClass(TImage::StaticClass(), QtPeerFactory<TImagePeer>());
  widgetset.RegisterPeerClass(TProgressBar::StaticClass(), QtPeerFactory<TProgressBarPeer>());
  widgetset.RegisterPeerClass(TButton::StaticClass(), QtPeerFactory<TButtonPeer>());
  widgetset.RegisterPeerClass(TBitBtn::StaticClass(), QtPeerFactory<TBitBtnPeer>());
  widgetset.RegisterPeerClass(TCustomCheckBox::StaticClass(), QtPeerFactory<TCheckBoxPeer>());
  widgetset.RegisterPeerClass(TCustomEdit::StaticClass(), QtPeerFactory<TEditPeer>());
  widgetset.RegisterPeerClass(TCustomMemo::StaticClass(), QtPeerFactory<TMemoPeer>());
  widgetset.RegisterPeerClass(TCustomComboBox::StaticClass(), QtPeerFactory<TComboBoxPeer>());
  widgetset.RegisterPeerClass(TCustomListBox::StaticClass(), QtPeerFactory<TListBoxPeer>());
  widgetset.RegisterPeerClass(TCheckListBox::StaticClass(), QtPeerFactory<TCheckListBoxPeer>());
  widgetset.RegisterPeerClass(THotKey::StaticClass(), QtPeerFactory<THotKeyPeer>());
  widgetset.RegisterPeerClass(TValueListEditor::StaticClass(), QtPeerFactory<TValueListPeer>());
}

/*
 * Keeps a Qt widget and its model control in step in both directions. Model changes arrive in
 * Update, which reads the control's present state into the widget under a TReadScope. User input
 * travels the other way, through Deliver to the widgetset, and when that answers false ReadAll
 * puts the widget back to what the model holds. The table classes add a Qt model to this, whose
 * resets wait while a cell's commit is running.
 */
#include "qt/qt_peer.h"

#include <QColor>
#include <QCursor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPalette>
#include <exception>

#include "qt/qt_widgetset.h"
#include "vcl/controls.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"
#include "vcl/user_input.h"

namespace {

// The classic desktop's system colours, by index (clScrollBar ... clInfoBk).
constexpr unsigned kSystemColors[] = {
    0xD4D0C8, 0x3A6EA5, 0x0A246A, 0x808080, 0xD4D0C8, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xD4D0C8, 0xD4D0C8, 0x808080, 0x0A246A, 0xFFFFFF, 0xD4D0C8, 0x808080, 0x808080,
    0x000000, 0xD4D0C8, 0xFFFFFF, 0x404040, 0xD4D0C8, 0x000000, 0xFFFFE1};

Qt::CursorShape QtCursorShape(TCursor cursor) {
  switch (cursor) {
    case crHandPoint: return Qt::PointingHandCursor;
    case crHourGlass: return Qt::WaitCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

// An invalid QColor is the answer for "no colour of its own", so callers test isValid before using
// it. It is given for clNone, clDefault and a system index outside the table.
QColor QtColor(int color) {
  if (color == clNone || color == clDefault) return {};
  unsigned value = static_cast<unsigned>(color);
  // The high bit marks a system colour, with its index in the low byte. The table is written as
  // 0xRRGGBB, the reverse of a model colour: 0x80000001 picks 0x3A6EA5 and gives red 58, green
  // 110, blue 165, while the plain value 0x000000FF is pure red.
  if ((value & 0x80000000u) != 0) {
    unsigned index = value & 0xFFu;
    if (index >= std::size(kSystemColors)) return {};
    unsigned rgb = kSystemColors[index];
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  // 0x00BBGGRR
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Gives the caption as it is seen: "&File" becomes "File", "A && B" becomes "A & B", and a lone
// "&" at the end is dropped.
QString WithoutAccelerator(const std::string& caption) {
  QString shown;
  QString text = QStr(caption);
  for (int i = 0; i < text.size(); ++i) {
    // Stepping onto the next character copies it without testing it as a marker, which is how "&&"
    // leaves one "&".
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    else if (text[i] == '&') continue;
    shown += text[i];
  }
  return shown;
}

// Null covers three cases alike: no control, a control without a peer, and a peer of another kind.
TQtPeer* QtPeerOf(const TControl* control) {
  return control == nullptr ? nullptr : dynamic_cast<TQtPeer*>(control->Peer());
}

QWidget* WidgetOf(const TControl* control) {
  TQtPeer* peer = QtPeerOf(control);
  return peer == nullptr ? nullptr : peer->Widget();
}

// The control itself must not be null. A null result is passed on as the Qt parent, which makes
// the widget a window of its own.
QWidget* ParentWidgetFor(const TControl* control) {
  TQtPeer* parent = QtPeerOf(control->Parent());
  return parent == nullptr ? nullptr : parent->ChildParent();
}

// The set is made at the first call, so it exists before the first peer enters it. The constructor
// adds the control and the destructor removes it.
std::set<TControl*>& LiveQtPeers() {
  static std::set<TControl*> peers;
  return peers;
}

// Takes over the widget, which the destructor deletes. Only the name is read from the model here;
// the rest comes with ReadAll.
TQtPeer::TQtPeer(TControl* control, QWidget* widget) : TControlPeer(control), fWidget(widget) {
  LiveQtPeers().insert(control);
  widget->setObjectName(QStr(control->Name()));
  widget->setAttribute(Qt::WA_Hover);
  // A click the widget does not take stays its own: it is no click on the parent control.
  widget->setAttribute(Qt::WA_NoMousePropagation);
  // The filter uses Peer for each event it sees, so it is set before the filter is installed.
  fMouse.Peer = this;
  widget->installEventFilter(&fMouse);
}

// The mouse entering, moving over and leaving the widget; on a plain widget, its
// clicks. A click ends where the release is taken, so it reaches no parent as well.
bool TQtPeer::TMouse::eventFilter(QObject* watched, QEvent* event) {
  // Returning false lets the widget handle the event as well; true ends it here.
  if (watched != Peer->Widget()) return false;
  TControl* control = Peer->Control();
  switch (event->type()) {
    case QEvent::Enter: Peer->Deliver([control] { UserInput::MouseOver(control); }); return false;
    case QEvent::Leave: Peer->Deliver([control] { UserInput::MouseOff(control); }); return false;
    default: break;
  }
  // Without PlainClicks only entering and leaving are delivered from here.
  if (!PlainClicks) return false;
  const bool mouseEvent = event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress ||
                          event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick;
  if (!mouseEvent) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  switch (event->type()) {
    case QEvent::MouseMove: {
      QPoint at = mouse->position().toPoint();
      Peer->Deliver([control, at] { control->MouseMove(0, at.x(), at.y()); });
      return false;
    }
    // The left press is consumed but delivers nothing; the click is made at the release.
    case QEvent::MouseButtonPress: return mouse->button() == Qt::LeftButton;
    case QEvent::MouseButtonRelease:
      if (mouse->button() != Qt::LeftButton) return false;
      Peer->Deliver([control] { UserInput::Click(control); });
      return true;
    case QEvent::MouseButtonDblClick:
      if (mouse->button() != Qt::LeftButton) return false;
      Peer->Deliver([control] { UserInput::DblClick(control); });
      return true;
    default: return false;
  }
}

// The control serves only as a key to erase, so nothing is read from it while it is being
// destroyed.
TQtPeer::~TQtPeer() {
  // The children's peers went first, so the widget holds only what this peer made.
  LiveQtPeers().erase(Control());
  delete fWidget.data();
}

// One scope spans the whole reading, and Update opens its own inside it, so scopes must nest. Null
// stands for no particular property. Bounds and visibility come last, so the widget is filled
// before it appears.
void TQtPeer::ReadAll() {
  TReadScope reading(*this);
  ReadFont();
  ReadColor();
  ReadText();
  ReadItems(nullptr);
  ReadValue(nullptr);
  ReadStyle(nullptr);
  Update(TPeerChange::Hint, nullptr);
  Update(TPeerChange::Cursor, nullptr);
  Update(TPeerChange::Enabled, nullptr);
  ReadBounds();
  ReadVisible();
}

void TQtPeer::Update(TPeerChange change, const TPeerProperty* property) {
  QWidget* widget = Widget();
  if (widget == nullptr) return;
  // Setting a widget can raise the same signals as a user's action. The scope marks them as the
  // model's doing, which handlers check through Reading().
  TReadScope reading(*this);
  TControl* control = Control();
  switch (change) {
    case TPeerChange::Bounds: ReadBounds(); break;
    case TPeerChange::Text: ReadText(); break;
    case TPeerChange::Visible: ReadVisible(); break;
    case TPeerChange::Enabled: widget->setEnabled(control->Enabled()); break;
    case TPeerChange::Font: ReadFont(); break;
    case TPeerChange::Color: ReadColor(); break;
    case TPeerChange::Value: ReadValue(property); break;
    case TPeerChange::Items: ReadItems(property); break;
    case TPeerChange::Style: ReadStyle(property); break;
    case TPeerChange::Parent: ReadParent(); break;
    case TPeerChange::Hint: widget->setToolTip(control->ShowHint() ? QStr(control->Hint()) : QString()); break;
    case TPeerChange::Cursor: widget->setCursor(QtCursorShape(control->Cursor())); break;
    // Only a form acts on this. Without an active control, or if that control has no Qt widget,
    // the focus stays where it is.
    case TPeerChange::Focus:
      if (auto* form = dynamic_cast<TCustomForm*>(control)) {
        if (QWidget* focused = WidgetOf(form->ActiveControl())) focused->setFocus(Qt::OtherFocusReason);
      }
      break;
    case TPeerChange::Other: widget->update(); break;
  }
}

void TQtPeer::ReadBounds() {
  TControl* control = Control();
  Widget()->setGeometry(control->Left(), control->Top(), control->Width(), control->Height());
}

void TQtPeer::ReadVisible() { Widget()->setVisible(Control()->Visible()); }

// The font needs the widgetset's QtFont, so without a Qt widgetset neither font nor text colour is
// read.
void TQtPeer::ReadFont() {
  TQtWidgetSet* ws = QtWidgetSet();
  if (ws == nullptr) return;
  const TFont& font = *Control()->Font();
  Widget()->setFont(ws->QtFont(font));
  QPalette palette = Widget()->palette();
  QColor color = QtColor(font.Color());
  // Qt draws labels, entry text and button captions from separate palette roles, so all three are
  // set. An invalid colour, as for clDefault, leaves the palette's present ones.
  if (color.isValid()) {
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
  }
  Widget()->setPalette(palette);
}

void TQtPeer::ReadColor() {}

void TQtPeer::ReadParent() {
  QWidget* parent = ParentWidgetFor(Control());
  if (parent == Widget()->parentWidget()) return;
  Widget()->setParent(parent);
  // Qt's setParent hides the widget and moves it to the new parent's origin, so position and
  // visibility must be read again after it.
  ReadBounds();
  ReadVisible();
}

// Without a Qt widgetset the input is dropped. When DeliverInput answers true, this function does
// not touch the peer again.
void TQtPeer::Deliver(const std::function<void()>& input) {
  TQtWidgetSet* ws = QtWidgetSet();
  // A refused input leaves the widget showing what the model holds.
  if (ws != nullptr && !ws->DeliverInput(Control(), input)) ReadAll();
}

void TQtTableModel::Reset() {
  // A reset makes the view drop its indexes and open editor, which must not happen under a running
  // commit. It is queued for the event loop instead, and queued again if a commit is still running
  // then. Qt discards the queued call if the model is destroyed first.
  if (fCommitting > 0) {
    QMetaObject::invokeMethod(this, [this] { Reset(); }, Qt::QueuedConnection);
    return;
  }
  beginResetModel();
  endResetModel();
}

// A count rather than a flag, so commits may nest: it goes 1, 2, 1, 0, and resets wait until it is
// back at 0.
void TQtTableModel::Commit(const std::function<void()>& input) {
  ++fCommitting;
  fPeer->Deliver(input);
  --fCommitting;
}

TQtTablePeer::TQtTablePeer(TControl* control) : TQtPeer(control, new QTableView(ParentWidgetFor(control))) {}

// The cast holds because the constructor always passes a QTableView.
QTableView* TQtTablePeer::View() const { return static_cast<QTableView*>(Widget()); }

void TQtTablePeer::SetModel(TQtTableModel* model) {
  fModel = model;
  model->setParent(Widget());
  View()->setModel(model);
  View()->verticalHeader()->hide();
  // The selection model connected here is the one setModel has just put in place, so the
  // connection must come after it.
  QObject::connect(View()->selectionModel(), &QItemSelectionModel::currentChanged,
                   [this](const QModelIndex& current, const QModelIndex&) {
                     // Moves caused by reading the model are not the user's, and an invalid index
                     // means no current cell; neither is passed on.
                     if (!Reading() && current.isValid()) CurrentMoved(current.row(), current.column());
                   });
}

// Claims Enter and Esc only while a cell is being edited, where they belong to the editor.
bool TQtTablePeer::WantsKey(const QWidget* pressedIn, uint16_t key, unsigned shift) const {
  (void)shift;
  return (key == VK_RETURN || key == VK_ESCAPE) && EditsACell(View(), pressedIn);
}

void TQtTablePeer::Update(TPeerChange change, const TPeerProperty* property) {
  // The dataset or the list changed as a whole: the rows are read anew.
  if (change == TPeerChange::Other) {
    TReadScope reading(*this);
    ReadItems(nullptr);
  }
  // For Other the base only asks for a repaint, so the rows have to be read before it.
  TQtPeer::Update(change, property);
}

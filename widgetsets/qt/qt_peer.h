// The base of every Qt peer: one widget per control, placed in its parent's widget at
// the control's bounds, following the notices every control sends (bounds, visible,
// enabled, font, colour, hint, cursor, parent); the classes of qt_peers.cpp add what
// their controls show and the input they take.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "vcl/widgetset.h"

class TControl;
class TObject;
class TBitmap;
class QImage;

class TQtPeer : public TControlPeer {
public:
  // Takes the widget over; it is destroyed with the peer.
  TQtPeer(TControl* control, QWidget* widget);
  ~TQtPeer() override;

  QWidget* Widget() const { return fWidget.data(); }
  // Where the widgets of the control's children go (the widget itself by default).
  virtual QWidget* ChildParent() const { return fWidget.data(); }
  void* Handle() override { return fWidget.data(); }
  void Update(TPeerChange change, const TPeerProperty* property) override;
  // Reads all of the control's state once, after the peer is made.
  virtual void ReadAll();
  // Whether clicks on the widget are the control's own (TakePlainClicks).
  bool PlainClicks() const { return fMouse.PlainClicks; }
  // Changes the widget as the model's echo (a current line put in place before a key is
  // sent to it): its signals meanwhile are no input.
  void Quietly(const std::function<void()>& change) {
    TReadScope reading(*this);
    change();
  }
  // Whether the focused widget handles that key itself (a memo's Enter, a hot-key
  // control's combinations), so the form does not take it as its own key.
  virtual bool WantsKey(const QWidget* pressedIn, uint16_t key, unsigned shift) const {
    (void)pressedIn;
    (void)key;
    (void)shift;
    return false;
  }

protected:
  virtual void ReadBounds();
  virtual void ReadVisible();
  virtual void ReadText() {}
  // Value, Items and Style, with the property that changed (null: all of it).
  virtual void ReadValue(const TPeerProperty* property) { (void)property; }
  virtual void ReadItems(const TPeerProperty* property) { (void)property; }
  virtual void ReadStyle(const TPeerProperty* property) { (void)property; }
  virtual void ReadFont();
  virtual void ReadColor();
  void ReadParent();

  // Runs the input the user gave as the message loop does (TQtWidgetSet::DeliverInput);
  // an input the model refused leaves the widget showing the model's state again.
  void Deliver(const std::function<void()>& input);
  friend class TQtTableModel;
  // A widget that is no button, edit or list of its own (a label, a panel, an image):
  // a click and a double click on it are the control's (every widget hands the mouse
  // entering and leaving it to the model).
  void TakePlainClicks() { fMouse.PlainClicks = true; }
  // The peer is writing its widget: the widget's own signals are the model's echo then.
  bool Reading() const { return fReading > 0; }
  struct TReadScope {
    explicit TReadScope(TQtPeer& peer) : Peer(peer) { ++Peer.fReading; }
    ~TReadScope() { --Peer.fReading; }
    TQtPeer& Peer;
  };

private:
  struct TMouse : QObject {
    TQtPeer* Peer = nullptr;
    bool PlainClicks = false;
    bool eventFilter(QObject* watched, QEvent* event) override;
  } fMouse;
  QPointer<QWidget> fWidget;
  int fReading = 0;
};

// Whether a key pressed in that widget is pressed in an editor of one of the view's
// cells (which takes Enter and Esc to end the edit).
inline bool EditsACell(const QWidget* view, const QWidget* pressedIn) {
  return pressedIn != view && view->isAncestorOf(pressedIn);
}
// The rows of a grid-like control (a value list, a data grid) as Qt's views read them,
// from the control when asked; a cell the user edits goes to the model through the
// peer (Deliver). The rows shown anew (Reset) wait while a cell's editor commits, since
// the view still holds that editor.
class TQtTableModel : public QAbstractTableModel {
public:
  explicit TQtTableModel(TQtPeer* peer) : fPeer(peer) {}
  void Reset();

protected:
  // The cell's new text, given to the model.
  void Commit(const std::function<void()>& input);

private:
  TQtPeer* fPeer;
  int fCommitting = 0;
};

// A grid-like control shown by a table view over its rows (a TQtTableModel): the cell the
// user moves to goes to the model (CurrentMoved), a change of the whole (Other) shows
// the rows anew, and Enter and Esc in a cell's editor end the edit.
class TQtTablePeer : public TQtPeer {
public:
  explicit TQtTablePeer(TControl* control);
  bool WantsKey(const QWidget* pressedIn, uint16_t key, unsigned shift) const override;

protected:
  QTableView* View() const;
  // Called once from the derived peer's constructor: the view shows the model's rows.
  void SetModel(TQtTableModel* model);
  TQtTableModel* Model() const { return fModel; }
  // The user made that cell of the view current.
  virtual void CurrentMoved(int row, int col) = 0;
  void Update(TPeerChange change, const TPeerProperty* property) override;

private:
  TQtTableModel* fModel = nullptr;
};

// The factory of a peer class, for RegisterPeerClass: the peer reads its control whole.
template <class P>
TPeerFactory QtPeerFactory() {
  return [](TControl* control) -> std::unique_ptr<TControlPeer> {
    auto peer = std::make_unique<P>(control);
    peer->ReadAll();
    return peer;
  };
}

// The controls that have a Qt peer now.
std::set<TControl*>& LiveQtPeers();
// The peer of a control (null when it has none of this widgetset).
TQtPeer* QtPeerOf(const TControl* control);
// The widget a new peer's widget goes in: its parent control's, or none (a form).
QWidget* ParentWidgetFor(const TControl* control);
// A model text as Qt shows it (the model's texts are UTF-8).
inline QString QStr(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }
inline std::string StdStr(const QString& text) { return text.toUtf8().toStdString(); }
// A model colour as Qt paints it (system colours as the classic desktop's).
QColor QtColor(int color);
// A caption with its accelerator mark taken out, for widgets that show no mnemonic.
QString WithoutAccelerator(const std::string& caption);

// A bitmap of the model as a Qt image (pixels 0xRRGGBB); transparent: the colour of
// its bottom-left pixel shows through, as glyphs and transparent images are drawn.
QImage QtImage(const TBitmap& bitmap, bool transparent, int width = -1);

// Registers the peer class of every control class this widgetset shows.
void RegisterQtPeers(TWidgetSet& widgetset);

// The base of every Qt peer: one widget per control, placed in its parent's widget at
// the control's bounds, following the notices every control sends (bounds, visible,
// enabled, font, colour, hint, cursor, parent); the classes of qt_peers.cpp add what
// their controls show and the input they take.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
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

  // Runs the input the user gave as the message loop does: what a handler raises is
  // reported through the application's exception handling, never thrown through Qt.
  void Deliver(const std::function<void()>& input);
  // The peer is writing its widget: the widget's own signals are the model's echo then.
  bool Reading() const { return fReading > 0; }
  struct TReadScope {
    explicit TReadScope(TQtPeer& peer) : Peer(peer) { ++Peer.fReading; }
    ~TReadScope() { --Peer.fReading; }
    TQtPeer& Peer;
  };

private:
  QPointer<QWidget> fWidget;
  int fReading = 0;
};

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

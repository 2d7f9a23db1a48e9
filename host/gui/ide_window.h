// The IDE's main window on real (Qt) windows: the IDE's main menu as a menu bar (with the
// "&ZORV" menu once the package adds it), a project view of the open modules, a preview
// of the current module's designed form drawn by the widgetset's own peers (a click
// selects a component; the selection, the package's included, shows as marks), a
// read-only list of the selected component's published properties, the designer's
// messages and a status bar that shows the menus' hints.
//
// The window keeps nothing of its own: it reads the IDE again after every input it
// delivers and on a short timer, so what a command changes (a name, a closed dataset)
// shows while the command's dialog is still open.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QScrollArea;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QLabel;
class TComponent;

namespace zorv {

class TIde;
class TModule;
class TPackageLoader;

class TIdeWindow : public QMainWindow {
public:
  // The packages are unloaded when the window closes, as the IDE's exit does.
  TIdeWindow(TIde& ide, TPackageLoader& packages);
  ~TIdeWindow() override;

  // The file File > Open opens: asked in a file dialog (a test answers instead); empty
  // when none is chosen.
  std::string ChooseFile();
  void OnChooseFile(std::function<std::string()> hook) { fChooseHook = std::move(hook); }

  // Reads the IDE again: the modules, the current one and its form, the selection, the
  // properties, the designer's messages.
  void Refresh();
  // Makes the module current and shows its form (a double click in the project view).
  void ShowModule(TModule* module);
  // Selects what the user clicked at that point of the form's preview (its client area's
  // coordinates): a non-visual component's icon, else the control there, else the form.
  void ClickPreview(QPoint point, bool addToSelection);
  // Closed: the unsaved modules asked about and the packages unloaded.
  bool Finished() const { return fFinished; }

  // ---- What tests and the picture taker look at ----
  QTreeWidget* ProjectView() const { return fProjects; }
  QTableWidget* Properties() const { return fProperties; }
  QListWidget* MessageView() const { return fMessages; }
  // The frame the designed form is drawn in, and the form's own widget (its client area).
  QWidget* PreviewFrame() const;
  QWidget* PreviewContent() const;
  TModule* PreviewedModule() const { return fShown; }
  // What the selection marks surround, in the client area's coordinates.
  const std::vector<QRect>& MarkedRects() const { return fMarked; }

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  class TPreview;
  class TInputFilter;

  // Runs an input of the user as the message loop does: a failure is reported as the
  // application reports it, and the window reads the IDE again.
  void Deliver(const std::function<void()>& input);
  // Whether the window may close: the unsaved modules saved, left, or the close cancelled.
  bool QueryUnsaved();
  void ReadModules();
  void ReadPreview();
  void ReadSelection();
  void ReadProperties();
  void ReadMessages();
  void ClearPreview();
  TComponent* SelectedOrRoot() const;

  TIde& fIde;
  TPackageLoader& fPackages;
  std::function<std::string()> fChooseHook;
  QTreeWidget* fProjects;
  QLabel* fPropertiesTitle;
  QTableWidget* fProperties;
  QScrollArea* fPreviewArea;
  TPreview* fPreview;
  QListWidget* fMessages;
  std::unique_ptr<TInputFilter> fInput;
  QTimer fPoll;
  // What was read last, to change the views only when the IDE changed.
  std::vector<std::pair<TModule*, bool>> fModulesRead;
  TModule* fCurrentRead = nullptr;
  TModule* fShown = nullptr;
  TComponent* fShownRoot = nullptr;
  std::vector<QRect> fMarked;
  std::vector<std::pair<std::string, std::string>> fPropertiesRead;
  size_t fMessagesRead = 0;
  bool fFinished = false;
};

// zorv gui [FILES]: the IDE with its packages in its main window on the Qt widgetset
// (current already), the files opened (a project, units, forms), until the window is
// closed. Returns the exit status: 1 when a file could not be opened, else 0.
struct TIdeWindowRun {
  std::vector<std::string> Files;
  // Closes the window once it has painted, after "first paint" on the standard output.
  bool ExitAfterFirstPaint = false;
};
int RunIdeWindow(const TIdeWindowRun& run);

}  // namespace zorv

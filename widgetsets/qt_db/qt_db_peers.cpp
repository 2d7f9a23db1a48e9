/*
 * Backs a data grid and a navigator with Qt widgets while the controls keep the state. TGridModel
 * holds no rows: what Qt asks about cells, titles and flags is answered from the TDBGrid, and an
 * edit or a picked row goes back through UserInput. TDBGridPeer ties that model to the view;
 * reading the style leads on to the items and then to the current cell. TDBNavigatorPeer makes its
 * buttons once, and Arrange then places and enables them.
 */
#include "qt_db/qt_db_peers.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolButton>

#include "db/db_user_input.h"
#include "db/dbctrls.h"
#include "db/dbgrids.h"
#include "qt/qt_peer.h"
#include "vcl/collection.h"

namespace {

// The rows the grid shows, read from the grid (and so from its dataset) when Qt asks;
// an edit the user makes goes to the grid, which puts its dataset in edit mode.
class TGridModel : public TQtTableModel {
public:
  TGridModel(TQtPeer* peer, TDBGrid* grid) : TQtTableModel(peer), fGrid(grid) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : fGrid->DataRowCount(); }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : fGrid->DataColCount(); }
  QVariant data(const QModelIndex& index, int role) const override {
    // The edit role gets the same text as the display role, so a cell's editor opens with what the
    // cell shows.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return QStr(fGrid->CellText(index.column(), index.row()));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QStr(fGrid->ColumnTitle(section));
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!fGrid->ReadOnly() && fGrid->CanEditColumn(index.column())) flags |= Qt::ItemIsEditable;
    return flags;
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
  TDBGrid* fGrid;
};

bool TGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole) return false;
  TDBGrid* grid = fGrid;
  int col = index.column(), record = index.row();
  std::string text = StdStr(value.toString());
  // The lambda takes copies of the cell's place and text, so it needs neither the index nor the
  // value once made. The record is shifted by one and the column is not: an edit in model row 4 is
  // sent as record 5.
  Commit([grid, col, record, text] { UserInput::EditCell(grid, col, record + 1, text); });
  emit dataChanged(index, index);
  return true;
}

class TDBGridPeer : public TQtTablePeer {
public:
  explicit TDBGridPeer(TControl* control) : TQtTablePeer(control) {
    fModel = new TGridModel(this, Grid());
    SetModel(fModel);
    View()->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
  }

protected:
  // The cast is unchecked; it holds because this peer is registered for TDBGrid at the end of the
  // file.
  TDBGrid* Grid() const { return static_cast<TDBGrid*>(Control()); }
  // A row picked moves the dataset to its record.
  void CurrentMoved(int record, int col) override {
    (void)col;
    TDBGrid* grid = Grid();
    // A move within the current record, say from column 1 to column 2, stops here and does not
    // pick the row again.
    if (grid->CurrentRecord() == record) return;
    Deliver([grid, record] { UserInput::PickRow(grid, record + 1); });
    Update(TPeerChange::Value, nullptr);
  }
  void ReadItems(const TPeerProperty* property) override {
    (void)property;
    fModel->Reset();
    int declared = Grid()->Columns()->Count();
    for (int col = 0; col < Grid()->DataColCount(); ++col) {
      int width = Grid()->DefaultColWidth();
      // There may be more data columns than declared ones. With 2 declared and 5 shown, columns 2
      // to 4 take the default width, as does a declared column whose width is 0 or less.
      if (col < declared)
        if (auto* column = dynamic_cast<TColumn*>(Grid()->Columns()->Items(col)); column != nullptr && column->Width() > 0)
          width = column->Width();
      View()->setColumnWidth(col, width);
    }
    ReadValue(nullptr);
  }
  void ReadValue(const TPeerProperty* property) override {
    (void)property;
    int record = Grid()->CurrentRecord();
    // Col counts the fixed columns and the model does not: Col 3 with 1 fixed column is model
    // column 2. The max keeps a Col inside the fixed part at column 0.
    QModelIndex current = fModel->index(record, std::max(0, Grid()->Col() - Grid()->FixedCols()));
    if (record < 0) View()->selectionModel()->clearCurrentIndex();
    else if (View()->currentIndex() != current) View()->setCurrentIndex(current);
  }
  void ReadStyle(const TPeerProperty* property) override {
    (void)property;
    View()->setSelectionBehavior(Grid()->RowSelect() ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    View()->setSelectionMode(QAbstractItemView::SingleSelection);
    View()->verticalHeader()->setDefaultSectionSize(Grid()->DefaultRowHeight());
    View()->horizontalHeader()->setFixedHeight(Grid()->DefaultRowHeight() + 2);
    ReadItems(nullptr);
  }

private:
  TGridModel* fModel;
};

// A navigator: one button per visible button of the model, side by side over its
// width, enabled as the dataset's state allows; a press runs the model's BtnClick.
class TDBNavigatorPeer : public TQtPeer {
public:
  explicit TDBNavigatorPeer(TControl* control) : TQtPeer(control, new QWidget(ParentWidgetFor(control))) {
    static const char* const kSymbols[] = {"|<", "<", ">", ">|", "+", "-", "^", "\u2713", "x", "\u21bb"};
    // Arrange looks the buttons up by b, so they must be made in enum order starting from 0, with
    // an entry in kSymbols for each.
    for (int b = nbFirst; b <= nbRefresh; ++b) {
      auto* button = new QToolButton(Widget());
      button->setText(QString::fromUtf8(kSymbols[b]));
      button->setToolTip(QStr(NavigateButtonNames()[b]));
      button->setProperty("zorvButton", b);
      auto which = static_cast<TNavigateBtn>(b);
      QObject::connect(button, &QToolButton::clicked, [this, which] {
        TDBNavigator* navigator = Navigator();
        Deliver([navigator, which] { UserInput::PressButton(navigator, which); });
        // A press may change what the dataset allows; Other makes the Update below run Arrange
        // again, which refreshes the enabled states.
        Update(TPeerChange::Other, nullptr);
      });
      fButtons.push_back(button);
    }
  }

protected:
  TDBNavigator* Navigator() const { return static_cast<TDBNavigator*>(Control()); }
  void ReadBounds() override {
    TQtPeer::ReadBounds();
    Arrange();
  }
  void ReadStyle(const TPeerProperty* property) override {
    (void)property;
    Arrange();
  }
  void Update(TPeerChange change, const TPeerProperty* property) override {
    TQtPeer::Update(change, property);
    if (change == TPeerChange::Other || change == TPeerChange::Enabled) Arrange();
  }

private:
  void Arrange() {
    std::vector<QToolButton*> shown;
    for (int b = nbFirst; b <= nbRefresh; ++b) {
      bool visible = Navigator()->IsVisible(static_cast<TNavigateBtn>(b));
      fButtons[b]->setVisible(visible);
      fButtons[b]->setEnabled(Navigator()->IsEnabled(static_cast<TNavigateBtn>(b)));
      if (visible) shown.push_back(fButtons[b]);
    }
    // With no button visible the division below would be by zero. Otherwise the whole-number width
    // can leave a strip at the right: 245 across 10 buttons gives 24 each and 5 unused.
    if (shown.empty()) return;
    int width = Navigator()->Width() / static_cast<int>(shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
      shown[i]->setGeometry(static_cast<int>(i) * width, 0, width, Navigator()->Height());
  }

  // Indexed by TNavigateBtn. The buttons belong to their parent widget, which deletes them.
  std::vector<QToolButton*> fButtons;
};

}  // namespace

void RegisterQtDataPeers(TWidgetSet& widgetset) {
  widgetset.RegisterPeerClass(TDBGrid::StaticClass(), QtPeerFactory<TDBGridPeer>());
  widgetset.RegisterPeerClass(TDBNavigator::StaticClass(), QtPeerFactory<TDBNavigatorPeer>());
}

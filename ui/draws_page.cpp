/*
 * The draws page shows the draw archive in a list backed by DrawsModel, with a spin box for the
 * draws offset kept in the frame. BindCommands connects the page's commands (add, edit, delete,
 * info, import, export, download, sorting and proxy) to the frame's archive operations. Every path
 * that can change the archive size calls FollowArchiveSize so the offset cannot exceed the last
 * index. Selected view rows map to archive indexes as Count - 1 - row, so row 0 is the last
 * archive entry.
 */
#include "ui/draws_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "frame/messages.h"
#include "core/config.h"
#include "core/env.h"
#include "core/text.h"
#include "frame/frame.h"
#include "ui/dialogs.h"
#include "ui/info_window.h"
#include "ui/list_models.h"
#include "ui/list_view.h"
#include "ui/page_context.h"
#include "ui/proxy_dialog.h"

namespace px::ui {

namespace {
const FileFilter kDrawFiles{"Файлы тиражей (*.csv)|*.csv", "csv"};
}

DrawsPage::DrawsPage(PageContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  view_ = MakeList(this, "lvDraws");
  model_ = new DrawsModel(context.Frame(), this);
  view_->setModel(model_);
  layout->addWidget(view_);
  auto* offsetRow = new QHBoxLayout;
  offsetRow->addWidget(new QLabel(context.Tr("Смещение назад:"), this));
  offset_ = new QSpinBox(this);
  offset_->setObjectName("edDrawsOffset");
  offset_->setToolTip(context.Tr("Смещение относительно последнего загруженного номера тиража"));
  // The range stays 0..0 until Reload or FollowArchiveSize sets the maximum from the archive.
  offset_->setRange(0, 0);
  offsetRow->addWidget(offset_, 1);
  layout->addLayout(offsetRow);
  SetColumnWidths(view_, {52, 30, 30, 30, 30, 30, 36, 82});

  // Every change from the user is stored in the frame at once, and the command states are
  // refreshed because they may depend on the offset.
  connect(offset_, &QSpinBox::valueChanged, this, [this](int v) {
    context_.Frame().SetDrawsOffset(v);
    context_.UpdateActions();
  });
}

void DrawsPage::Reload() {
  model_->Reload();
  // The maximum is set before the value, so a stored offset is not clamped against a stale
  // maximum.
  FollowArchiveSize();
  // The blocker keeps this programmatic set from writing the value back to the frame through
  // valueChanged. A negative stored offset shows as 0.
  QSignalBlocker block(offset_);
  offset_->setValue(std::max(context_.Frame().DrawsOffset(), 0));
}

// An empty archive gives a maximum of 0. An archive of 10 draws gives 9.
void DrawsPage::FollowArchiveSize() { offset_->setMaximum(std::max(context_.Frame().Archive().Count() - 1, 0)); }

void DrawsPage::BindCommands(CommandBinder& c) {
  TFormMain& f = context_.Frame();
  Host& host = context_.GetHost();
  // Edit, delete and info take the first selected row without checking, so they are enabled only
  // while something is selected.
  auto hasSelection = [this] { return !SelectedRows(*view_).empty(); };

  c.Bind("DrawsAdd", [this] { AddOrEdit(false); });
  c.Bind("DrawsEdit", [this] { AddOrEdit(true); }, hasSelection);
  c.Bind("DrawsDel", [this] { Delete(); }, hasSelection);
  c.Bind("DrawsInfo", [this] { Info(); }, hasSelection);
  // A cancelled file choice does nothing. The warning appears only when some lines were skipped,
  // and a clean import shows nothing.
  c.Bind("DrawsImport", [this, &f, &host] {
    auto file = host.ChooseOpenFile(kDrawFiles);
    if (!file) return;
    const ImportResult r = f.DrawsImport(*file);
    FollowArchiveSize();
    if (r.skipped > 0)
      host.ShowWarning(Fmt("Добавлено тиражей: %d\r\rПропущено строк, которые не являются тиражами: %d", r.added,
                           r.skipped));
  });
  c.Bind("DrawsExport", [&f, &host] {
    if (auto file = host.ChooseSaveFile(kDrawFiles)) f.DrawsExport(*file);
  }, [&f] { return !f.Archive().Empty(); });
  c.Bind("DrawsXlsExport", [this] { ExportListToXlsx(context_, *view_, "Архив тиражей"); },
         [&f] { return !f.Archive().Empty(); });
  c.Toggle("DrawsSorted", &MainSettings::SortedDraws, [this, &f] {
    model_->Reload();
    f.RefreshViews(true);
  });
  // Downloaded is emitted whether the download succeeds or throws, and the exception is passed on.
  // The offset maximum follows only on success.
  c.Bind("DrawsDownload", [this, &f] {
    try {
      f.DownloadDraws();
    } catch (...) {
      emit Downloaded();
      throw;
    }
    emit Downloaded();
    FollowArchiveSize();
  });
  // This binds three commands, AutoDownload0 to AutoDownload2, each storing its own index as the
  // download-on-start setting.
  for (int i = 0; i < 3; ++i)
    c.Bind("AutoDownload" + std::to_string(i),
           [&f, i] { f.StoreSetting(&MainSettings::DownloadDrawsOnStart, i); });
  c.Bind("EditProxy", [this, &f] {
    ProxyDialog dialog(f.Proxy(), this);
    // A cancelled dialog leaves the proxy as it was.
    if (!context_.RunDialog(dialog)) return;
    f.SetProxy(dialog.Result());
  });

  // A double-click goes through the command, so it obeys the same enabled check as the DrawsInfo
  // command.
  connect(view_, &QTableView::doubleClicked, this, [this] { context_.Trigger("DrawsInfo"); });
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { context_.UpdateActions(); });
}

void DrawsPage::AddOrEdit(bool edit) {
  TFormMain& f = context_.Frame();
  DrawRecord draw = f.NewDrawTemplate();
  int index = -1;
  if (edit) {
    const int row = SelectedRows(*view_).front();
    // For example, with 100 draws, view row 0 is archive index 99 and row 99 is index 0.
    index = f.Archive().Count() - 1 - row;
    draw = f.Archive().At(index);
  }
  Host& host = context_.GetHost();
  DrawDialog dialog(draw, true, [&host](const std::string& text) { host.ShowError(text); }, this);
  if (!context_.RunDialog(dialog)) return;
  // An edit replaces the draw at the same index. An add passes the result built from the frame's
  // new-draw template.
  if (edit)
    f.DrawsEdit(index, dialog.Result());
  else
    f.DrawsAdd(dialog.Result());
  FollowArchiveSize();
}

void DrawsPage::Delete() {
  TFormMain& f = context_.Frame();
  const std::vector<int> rows = SelectedRows(*view_);
  if (!context_.GetHost().AskYesNo(DeleteQuestion(int64_t(rows.size())))) return;
  // From the bottom of the list upwards: oldest first.
  std::vector<int32_t> numbers;
  // Numbers are taken by view position before anything is deleted, and the draws are then
  // identified by number rather than by position.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) numbers.push_back(f.Archive().AtPosition(*it).number);
  view_->clearSelection();
  // Whether the delete succeeds or throws, the offset maximum is brought in line with the archive
  // before the error goes on.
  try {
    f.DrawsDelete(numbers);
  } catch (...) {
    FollowArchiveSize();
    throw;
  }
  FollowArchiveSize();
}

void DrawsPage::Info() {
  TFormMain& f = context_.Frame();
  const int row = SelectedRows(*view_).front();
  const int index = f.Archive().Count() - 1 - row;
  const DrawRecord& d = f.Archive().At(index);
  // The info window gets the combination, the index and a pointer to the record itself, which
  // stays in the archive for the modal run.
  InfoWindow info(f, d.numbers, index, &d, this);
  context_.RunDialog(info);
}

}  // namespace px::ui

/*
 * Runs a modal editor over a copy of the schedule's rows. The list shows each row's date, time and
 * playlist, and marks in red any row whose date or time the schedule's formats cannot parse.
 * Selecting a row loads it into the date, time and file editors, and each change in them writes
 * all three fields back into the copy. Add, delete, clear and load change only the copy, and save
 * writes the copy to a file. On OK the copy replaces the schedule's rows, less any row the running
 * schedule took away while the editor was open.
 */
#include "app/schedule_editor.hpp"

#include <algorithm>
#include <memory>

#include <QBrush>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/message_boxes.hpp"
#include "app/schedule_file_dialogs.hpp"
#include "app/schedule_formats.hpp"

namespace noctiva::app {

namespace {

// Passes the byte count explicitly, so the whole std::string is converted as UTF-8, including any
// embedded zero bytes.
QString qs(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Rows match only when all three texts are equal; these are the texts as written, not the parsed
// times.
bool sameRow(const config::ScheduleEntry& a, const config::ScheduleEntry& b) {
    return a.DueDateText == b.DueDateText && a.DueTimeText == b.DueTimeText &&
           a.PlaylistPath == b.PlaylistPath;
}

// Takes one row equal to `row` out of `rows`; false when there is none.
bool takeRow(std::vector<config::ScheduleEntry>& rows, const config::ScheduleEntry& row) {
    // Only the first match is removed, so with duplicates each call takes away one copy.
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (sameRow(*it, row)) {
            rows.erase(it);
            return true;
        }
    }
    return false;
}

// The accessible name drops a trailing "..." so screen readers do not announce it.
QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(QString(caption).remove(QStringLiteral("...")));
    return b;
}

}  // namespace

// rows_ is the working copy and opened_ the snapshot for btOkClick; both start equal to the
// schedule's rows.
Ttimeform::Ttimeform(automation::Schedule& schedule, const base::Clock& clock, Boxes& boxes,
                     ScheduleFileDialogs& dialogs, QString folder, QWidget* parent)
    : QDialog(parent),
      schedule_(schedule),
      clock_(clock),
      boxes_(boxes),
      dialogs_(dialogs),
      folder_(std::move(folder)),
      rows_(schedule.Rows),
      opened_(schedule.Rows) {
    setObjectName(QStringLiteral("timeform"));
    setWindowTitle(QStringLiteral("Расписание"));
    setModal(true);
    resize(660, 420);

    rasplist_ = new QTreeWidget(this);
    rasplist_->setObjectName(QStringLiteral("rasplist"));
    rasplist_->setAccessibleName(QStringLiteral("Строки расписания"));
    rasplist_->setHeaderLabels(
        {QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Название")});
    rasplist_->setRootIsDecorated(false);
    rasplist_->setUniformRowHeights(true);
    rasplist_->setSelectionMode(QAbstractItemView::SingleSelection);
    rasplist_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rasplist_->setColumnWidth(0, 66);
    rasplist_->setColumnWidth(1, 65);
    rasplist_->setColumnWidth(2, 486);

    date_ = new QDateEdit(this);
    date_->setObjectName(QStringLiteral("_date"));
    date_->setAccessibleName(QStringLiteral("Дата строки"));
    date_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    date_->setCalendarPopup(true);
    // A new editor starts on today's date from the injected clock; it only matters once a row is
    // selected, since the pickers stay disabled until then.
    const base::LocalTime today = base::toLocalTime(clock_.wallNow());
    date_->setDate(QDate(today.year, today.month, today.day));
    time_ = new QTimeEdit(this);
    time_->setObjectName(QStringLiteral("_time"));
    time_->setAccessibleName(QStringLiteral("Время строки"));
    time_->setDisplayFormat(QStringLiteral("H:mm:ss"));
    file_ = new QLineEdit(this);
    file_->setObjectName(QStringLiteral("_file"));
    file_->setAccessibleName(QStringLiteral("Файл"));
    auto* fileLabel = new QLabel(QStringLiteral("Файл:"), this);
    fileLabel->setBuddy(file_);
    btChange_ = button(QStringLiteral("Изменить..."), "btChange", this);

    auto* btAdd = button(QStringLiteral("Добавить"), "btAdd", this);
    btDelete_ = button(QStringLiteral("Удалить"), "btDelete", this);
    auto* btClear = button(QStringLiteral("Очистить"), "btClear", this);
    auto* btLoad = button(QStringLiteral("Загрузить список..."), "btLoad", this);
    auto* btSave = button(QStringLiteral("Сохранить список..."), "btSave", this);
    rightnow_ = new QCheckBox(QStringLiteral("Запускать немедленно"), this);
    rightnow_->setObjectName(QStringLiteral("rightnow"));
    rightnow_->setChecked(schedule_.StartImmediately);
    cbUseDate_ = new QCheckBox(QStringLiteral("Дата"), this);
    cbUseDate_->setObjectName(QStringLiteral("cbUseDate"));
    cbUseDate_->setAccessibleName(QStringLiteral("Учитывать дату"));
    cbUseDate_->setChecked(schedule_.UseDate);
    auto* btOk = button(QStringLiteral("OK"), "btOk", this);
    btOk->setDefault(true);
    auto* btCancel = button(QStringLiteral("Отмена"), "btCancel", this);

    auto* edit = new QGridLayout;
    edit->addWidget(date_, 0, 0);
    edit->addWidget(time_, 0, 1);
    edit->addWidget(fileLabel, 0, 2);
    edit->addWidget(file_, 0, 3);
    edit->addWidget(btChange_, 0, 4);
    edit->setColumnStretch(3, 1);
    auto* listButtons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(btAdd), static_cast<QWidget*>(btDelete_),
                       static_cast<QWidget*>(btClear), static_cast<QWidget*>(btLoad),
                       static_cast<QWidget*>(btSave)}) {
        listButtons->addWidget(w);
    }
    listButtons->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(rightnow_);
    bottom->addWidget(cbUseDate_);
    bottom->addStretch(1);
    bottom->addWidget(btOk);
    bottom->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rasplist_, 1);
    layout->addLayout(edit);
    layout->addLayout(listButtons);
    layout->addLayout(bottom);

    connect(rasplist_, &QTreeWidget::itemSelectionChanged, this, &Ttimeform::rasplistSelect);
    connect(date_, &QDateEdit::dateChanged, this, &Ttimeform::editorChanged);
    connect(time_, &QTimeEdit::timeChanged, this, &Ttimeform::editorChanged);
    connect(file_, &QLineEdit::textChanged, this, &Ttimeform::editorChanged);
    connect(btAdd, &QPushButton::clicked, this, &Ttimeform::btAddClick);
    connect(btDelete_, &QPushButton::clicked, this, &Ttimeform::btDeleteClick);
    // WidgetShortcut context means Delete acts only while the list has focus, so the key still
    // edits text in the file field.
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), rasplist_);
    deleteKey->setContext(Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, &Ttimeform::btDeleteClick);
    rasplist_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is offered only over a selected row; WA_DeleteOnClose frees each menu after it
    // closes, so repeated right-clicks do not pile up menus.
    connect(rasplist_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (selectedRow() == -1) {
            return;
        }
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("rasplistMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* remove = menu->addAction(QStringLiteral("Удалить"));
        remove->setObjectName(QStringLiteral("mDelete"));
        connect(remove, &QAction::triggered, this, &Ttimeform::btDeleteClick);
        menu->popup(rasplist_->viewport()->mapToGlobal(at));
    });
    connect(btChange_, &QPushButton::clicked, this, &Ttimeform::btChangeClick);
    connect(btClear, &QPushButton::clicked, this, &Ttimeform::btClearClick);
    connect(btLoad, &QPushButton::clicked, this, &Ttimeform::btLoadClick);
    connect(btSave, &QPushButton::clicked, this, &Ttimeform::btSaveClick);
    // The switch is the schedule's own setting: it holds even when the editor is cancelled.
    connect(rightnow_, &QCheckBox::toggled, this,
            [this](bool checked) { schedule_.StartImmediately = checked; });
    connect(btOk, &QPushButton::clicked, this, &Ttimeform::btOkClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    // rasplistSelect runs once by hand because fillList blocks the selection signal; with nothing
    // selected it disables the editors and the row buttons.
    fillList();
    rasplistSelect();
}

void Ttimeform::fillList() {
    // The blocker keeps clear() and the insertions from firing itemSelectionChanged while the list
    // and rows_ disagree in length.
    const QSignalBlocker block(rasplist_);
    rasplist_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows_.size()));
    // All items are created empty and added in one call, then showRow fills them by index, so item
    // i always shows rows_[i].
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        auto* item = new QTreeWidgetItem;
        items.push_back(item);
    }
    rasplist_->addTopLevelItems(items);
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        showRow(i);
    }
}

void Ttimeform::showRow(int row) {
    QTreeWidgetItem* item = rasplist_->topLevelItem(row);
    const config::ScheduleEntry& entry = rows_[static_cast<std::size_t>(row)];
    item->setText(0, qs(entry.DueDateText));
    item->setText(1, qs(entry.DueTimeText));
    item->setText(2, qs(entry.PlaylistPath));
    // A row is readable only when both texts parse in the schedule's current formats; the same
    // test decides whether it can fire.
    const bool readable = automation::ParseScheduleDate(entry.DueDateText, schedule_.Formats) &&
                          automation::ParseScheduleTime(entry.DueTimeText, schedule_.Formats);
    for (int column = 0; column < 3; ++column) {
        // An empty QBrush restores the default colour, so a row that becomes readable after an
        // edit loses its red.
        item->setForeground(column, readable ? QBrush() : QBrush(Qt::red));
        item->setToolTip(column, readable ? QString()
                                          : QStringLiteral("Дата или время не читаются: "
                                                           "строка не сработает"));
    }
}

int Ttimeform::selectedRow() const {
    const QList<QTreeWidgetItem*> selected = rasplist_->selectedItems();
    // Returns -1 when nothing is selected; callers use -1 to mean no row.
    return selected.isEmpty() ? -1 : rasplist_->indexOfTopLevelItem(selected.constFirst());
}

void Ttimeform::rasplistSelect() {
    const int row = selectedRow();
    const bool any = row != -1;
    // The editors and the Change and Delete buttons are usable only while a row is selected.
    for (QWidget* w :
         {static_cast<QWidget*>(date_), static_cast<QWidget*>(time_), static_cast<QWidget*>(file_),
          static_cast<QWidget*>(btChange_), static_cast<QWidget*>(btDelete_)}) {
        w->setEnabled(any);
    }
    if (!any) {
        return;
    }
    const config::ScheduleEntry& entry = rows_[static_cast<std::size_t>(row)];
    // Without this flag, each setter below would call editorChanged and rewrite the row's texts
    // from the pickers. An unreadable date would then be replaced by whatever date the picker
    // still held from the previous row.
    filling_ = true;
    // A text that cannot be read leaves its picker as it was; the row stays marked until the
    // operator sets a date and time.
    if (const auto date = automation::ParseScheduleDate(entry.DueDateText, schedule_.Formats)) {
        // The parsed value is turned back into calendar fields for the picker; only the date
        // fields are used here and only the clock fields below.
        const base::LocalTime t = automation::LocalTimeOfDayNumber(*date);
        date_->setDate(QDate(t.year, t.month, t.day));
    }
    if (const auto time = automation::ParseScheduleTime(entry.DueTimeText, schedule_.Formats)) {
        const base::LocalTime t = automation::LocalTimeOfDayNumber(*time);
        time_->setTime(QTime(t.hour, t.minute, t.second));
    }
    file_->setText(qs(entry.PlaylistPath));
    filling_ = false;
}

// Any single edit rewrites date, time and path together, so touching one field also re-formats the
// other two in the schedule's formats.
void Ttimeform::editorChanged() {
    const int row = selectedRow();
    if (filling_ || row == -1) {
        return;
    }
    base::LocalTime t;
    const QDate date = date_->date();
    const QTime time = time_->time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.hour = time.hour();
    t.minute = time.minute();
    t.second = time.second();
    config::ScheduleEntry& entry = rows_[static_cast<std::size_t>(row)];
    entry.DueDateText = automation::ScheduleDateText(t, schedule_.Formats);
    entry.DueTimeText = automation::ScheduleTimeText(t, schedule_.Formats);
    entry.PlaylistPath = file_->text().toStdString();
    // Re-running showRow updates the list text and clears the red mark once the texts become
    // readable.
    showRow(row);
}

// A new row needs a playlist first; a cancelled dialog adds nothing. The row is stamped with the
// clock's current date and time and is appended without being selected.
void Ttimeform::btAddClick() {
    const QString path = dialogs_.openPlaylist(this);
    if (path.isEmpty()) {
        return;
    }
    const base::LocalTime now = base::toLocalTime(clock_.wallNow());
    rows_.push_back({automation::ScheduleDateText(now, schedule_.Formats),
                     automation::ScheduleTimeText(now, schedule_.Formats), path.toStdString()});
    rasplist_->addTopLevelItem(new QTreeWidgetItem);
    showRow(static_cast<int>(rows_.size()) - 1);
}

void Ttimeform::btDeleteClick() {
    const int row = selectedRow();
    if (row == -1) {
        return;
    }
    // The row vector is shortened first so both sides have the same count once the item goes.
    rows_.erase(rows_.begin() + row);
    {
        const QSignalBlocker block(rasplist_);
        // takeTopLevelItem hands the item over; the unique_ptr deletes it at the end of this
        // block. The blocker stops the removal from triggering rasplistSelect in the middle of the
        // update.
        const std::unique_ptr<QTreeWidgetItem> gone(rasplist_->takeTopLevelItem(row));
    }
    // The row that took its place is selected, so Delete can go on down the list.
    const int next = std::min(row, rasplist_->topLevelItemCount() - 1);
    if (next >= 0) {
        rasplist_->setCurrentItem(rasplist_->topLevelItem(next));
    }
    // Covers the emptied list, where no selection signal fires, so the editors are disabled here.
    rasplistSelect();
}

void Ttimeform::btChangeClick() {
    const QString path = dialogs_.openPlaylist(this);
    if (!path.isEmpty()) {
        // Setting the text fires textChanged, so editorChanged stores the new path in the selected
        // row.
        file_->setText(path);
    }
}

// Only the working copy is emptied; the schedule loses its rows only if OK follows.
void Ttimeform::btClearClick() {
    rows_.clear();
    fillList();
    rasplistSelect();
}

void Ttimeform::btLoadClick() {
    const QString path = dialogs_.openSchedule(this, folder_);
    if (path.isEmpty()) {
        return;
    }
    std::vector<config::ScheduleEntry> loaded;
    if (!config::LoadSchedule(path.toStdString(), loaded)) {
        // The rows on screen stay: a list that cannot be read replaces nothing.
        boxes_.showMessage("Не удалось прочитать файл расписания:\r\n" + path.toStdString(),
                           "Расписание", base::MessageIcon::Error);
        return;
    }
    // A successful load replaces the whole working copy. opened_ is kept, so btOkClick still drops
    // rows the schedule consumed.
    rows_ = std::move(loaded);
    fillList();
    rasplistSelect();
    // A throwaway schedule with the same formats checks the loaded rows, so the running schedule's
    // due times are not rebuilt before OK.
    automation::Schedule check;
    check.Formats = schedule_.Formats;
    check.Rows = rows_;
    const std::vector<int> bad = check.RebuildDueTimes();
    if (!bad.empty()) {
        boxes_.showMessage(unreadableRowsText(bad), "Расписание", base::MessageIcon::Warning);
    }
}

void Ttimeform::btSaveClick() {
    const QString path = dialogs_.saveSchedule(this, folder_);
    if (!path.isEmpty()) {
        // Saves the editor's copy as it stands, including unconfirmed edits, not the schedule's
        // current rows.
        config::SaveSchedule(path.toStdString(), rows_, boxes_);
    }
}

void Ttimeform::btOkClick() {
    // The schedule kept running while the editor was open. A row it fired or dropped meanwhile
    // and that the operator left as it was is not given back: it would fire a second time.
    std::vector<config::ScheduleEntry> gone = opened_;
    for (const config::ScheduleEntry& row : schedule_.Rows) {
        takeRow(gone, row);
    }
    std::vector<config::ScheduleEntry> rows;
    rows.reserve(rows_.size());
    for (const config::ScheduleEntry& row : rows_) {
        // Each gone row cancels one matching editor row, so of two identical rows with one
        // consumed, one survives.
        if (!takeRow(gone, row)) {
            rows.push_back(row);
        }
    }
    schedule_.Rows = std::move(rows);
    // The date switch is applied only on OK, unlike "Запускать немедленно".
    schedule_.UseDate = cbUseDate_->isChecked();
    accept();
}

}  // namespace noctiva::app

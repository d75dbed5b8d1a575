/*
 * Edits the player's nine jingle slots in a table. Row r shows slot r + 1 of playout_.JingleSlots:
 * the file part in the name column, the full path in a hidden column. Choose, Delete and Listen
 * act on the selected row, and Load and Save read and write jingle lists. Only OK copies the rows
 * back into the slots and calls slotsSet_; Cancel leaves the slots as they were. Every file dialog
 * runs through chooseFile_, which starts as runDialog.
 */
#include "app/jingle_list_dialog.hpp"

#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "automation/playout.hpp"
#include "base/text_paths.hpp"
#include "base/user_messages.hpp"

namespace noctiva::app {

namespace {

// Nine rows, one for each of slots 1 to 9; slot 0 is kept for listening.
constexpr int kRows = 9;
constexpr int kNameColumn = 1;
constexpr int kPathColumn = 2;
const QString kListFilter = QStringLiteral("Jingles list (*.lst)");

// "description|*.a;*.b|..." pairs as the file dialog's filters: "description (*.a *.b)".
QStringList nameFilters(const std::string& pairs) {
    const QStringList parts = QString::fromStdString(pairs).split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs, and a trailing description with no patterns is dropped. Example:
    // "Audio|*.mp3;*.wav|All|*.*" gives "Audio (*.mp3 *.wav)" and "All (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters;
}

// The first chosen file, or an empty string when the dialog is cancelled or nothing is chosen;
// every caller treats empty as cancel.
QString runDialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace

TfrmJinList::TfrmJinList(automation::Playout& playout, std::string dataFolder,
                         base::UserMessages& messages, std::function<void()> slotsSet,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      playout_(playout),
      dataFolder_(std::move(dataFolder)),
      messages_(messages),
      slotsSet_(std::move(slotsSet)),
      chooseFile_(runDialog) {
    setObjectName(QStringLiteral("frmJinList"));
    setWindowTitle(QStringLiteral("Список джинглов"));
    // The dialog deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);

    ListView1_ = new QTableWidget(kRows, 3, this);
    ListView1_->setObjectName(QStringLiteral("ListView1"));
    ListView1_->setAccessibleName(QStringLiteral("Список джинглов"));
    ListView1_->setHorizontalHeaderLabels(
        {QStringLiteral("N"), QStringLiteral("File Name"), QStringLiteral("path")});
    ListView1_->verticalHeader()->hide();
    ListView1_->setColumnWidth(0, 20);
    ListView1_->setColumnWidth(kNameColumn, 259);
    // The hidden column holds the full path that rows() and Button3Click read.
    ListView1_->setColumnHidden(kPathColumn, true);
    ListView1_->horizontalHeader()->setStretchLastSection(false);
    ListView1_->setShowGrid(true);
    ListView1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1_->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // All nine rows in sight, without scrolling either way.
    ListView1_->verticalHeader()->setDefaultSectionSize(ListView1_->fontMetrics().height() + 6);
    ListView1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Width is the two visible columns (20 + 259) plus both frame edges. Height is the header plus
    // nine rows plus the frame, so with 20-pixel rows the rows take 180.
    const int frame = 2 * ListView1_->frameWidth();
    ListView1_->setMinimumSize(
        20 + 259 + frame, ListView1_->horizontalHeader()->sizeHint().height() +
                              kRows * ListView1_->verticalHeader()->defaultSectionSize() + frame);
    // Every cell gets an item here, so setRow and rows() can call item() without a null check.
    for (int row = 0; row < kRows; ++row) {
        ListView1_->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        ListView1_->setItem(row, kNameColumn, new QTableWidgetItem);
        ListView1_->setItem(row, kPathColumn, new QTableWidgetItem);
    }

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    Button1_ = button("Button1", QStringLiteral("Выбрать..."));
    Button2_ = button("Button2", QStringLiteral("Удалить"));
    Button3_ = button("Button3", QStringLiteral("Прослушать"));
    QPushButton* load = button("Button4", QStringLiteral("Загрузить..."));
    QPushButton* save = button("Button5", QStringLiteral("Сохранить..."));
    QPushButton* ok = button("Button6", QStringLiteral("ОК"));
    QPushButton* cancel = button("Button7", QStringLiteral("Отмена"));
    // Enter presses OK, which commits the slots; the other buttons have autoDefault off, so focus
    // never makes them the default.
    ok->setDefault(true);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Джинглы:"), this));
    buttons->addWidget(Button1_);
    buttons->addWidget(Button2_);
    buttons->addWidget(Button3_);
    buttons->addSpacing(8);
    buttons->addWidget(new QLabel(QStringLiteral("Список:"), this));
    buttons->addWidget(load);
    buttons->addWidget(save);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QGridLayout(this);
    layout->addWidget(ListView1_, 0, 0);
    layout->addLayout(buttons, 0, 1);

    connect(ListView1_, &QTableWidget::itemSelectionChanged, this, &TfrmJinList::updateButtons);
    connect(Button1_, &QPushButton::clicked, this, &TfrmJinList::Button1Click);
    connect(Button2_, &QPushButton::clicked, this, &TfrmJinList::Button2Click);
    connect(Button3_, &QPushButton::clicked, this, &TfrmJinList::Button3Click);
    connect(load, &QPushButton::clicked, this, &TfrmJinList::Button4Click);
    connect(save, &QPushButton::clicked, this, &TfrmJinList::Button5Click);
    connect(ok, &QPushButton::clicked, this, &TfrmJinList::Button6Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    FormShow();
}

void TfrmJinList::FormShow() {
    for (int row = 0; row < kRows; ++row) {
        // Row r shows slot r + 1.
        setRow(row, playout_.JingleSlots[static_cast<std::size_t>(row) + 1]);
    }
    updateButtons();
}

void TfrmJinList::setRow(int row, const std::string& path) {
    const QString full = QString::fromStdString(path);
    ListView1_->item(row, kPathColumn)->setText(full);
    // The name column shows base::filePart of the path, with the full path as its tooltip.
    ListView1_->item(row, kNameColumn)->setText(QString::fromStdString(base::filePart(path)));
    ListView1_->item(row, kNameColumn)->setToolTip(full);
}

config::JingleList TfrmJinList::rows() const {
    config::JingleList paths;
    for (int row = 0; row < kRows; ++row) {
        paths[static_cast<std::size_t>(row)] =
            ListView1_->item(row, kPathColumn)->text().toStdString();
    }
    return paths;
}

int TfrmJinList::selectedRow() const {
    const QList<QTableWidgetItem*> items = ListView1_->selectedItems();
    // Rows are selected whole and one at a time, so the first selected item gives the row; -1
    // means nothing is selected.
    return items.isEmpty() ? -1 : items.constFirst()->row();
}

// Load, Save, OK and Cancel are never disabled; only the per-row buttons need a selection.
void TfrmJinList::updateButtons() {
    const bool selected = selectedRow() != -1;
    Button1_->setEnabled(selected);
    Button2_->setEnabled(selected);
    Button3_->setEnabled(selected);
}

QString TfrmJinList::listFolder() const {
    // dataFolder_ must end in "/", because "Presets/Jingles" is appended without a separator.
    return QString::fromStdString(dataFolder_ + "Presets/Jingles");
}

void TfrmJinList::Button1Click() {
    const int row = selectedRow();
    if (row == -1) {
        return;
    }
    QStringList filters{kListFilter};
    filters << nameFilters(playout_.CurrentDeck().GetFilter());
    QFileDialog dialog(this, QStringLiteral("Выбрать..."), listFolder());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    // filters.value(1) is the deck's first filter, offered ahead of the list filter; with no deck
    // filters it is an empty string.
    dialog.selectNameFilter(filters.value(1));
    dialog.setDefaultSuffix(QStringLiteral("lst"));
    const QString file = chooseFile_(dialog);
    if (file.isEmpty()) {
        return;
    }
    setRow(row, file.toStdString());
    // The next row is chosen next, so that the slots can be filled one after another.
    if (row < kRows - 1) {
        ListView1_->selectRow(row + 1);
    }
}

// Only the row is cleared; the slot changes when OK is pressed.
void TfrmJinList::Button2Click() {
    const int row = selectedRow();
    if (row != -1) {
        setRow(row, {});
    }
}

void TfrmJinList::Button3Click() {
    const int row = selectedRow();
    if (row == -1) {
        return;
    }
    // Slot 0 is the editor's own: listening never touches the operator's nine slots.
    playout_.JingleSlots[0] = ListView1_->item(row, kPathColumn)->text().toStdString();
    playout_.PlayJingl(0);
}

void TfrmJinList::Button4Click() {
    QStringList filters{kListFilter};
    filters << nameFilters(playout_.CurrentDeck().GetFilter());
    QFileDialog dialog(this, QStringLiteral("Загрузить..."), listFolder());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(kListFilter);
    dialog.setDefaultSuffix(QStringLiteral("lst"));
    const QString file = chooseFile_(dialog);
    if (file.isEmpty()) {
        return;
    }
    const std::string path = file.toStdString();
    const config::JingleListRead read = config::ReadJingleList(path);
    // Only an Ok read replaces the rows, all nine at once; the other statuses warn and leave the
    // rows as they were.
    switch (read.status) {
        case config::JingleListRead::Status::Ok:
            for (int row = 0; row < kRows; ++row) {
                setRow(row, read.paths[static_cast<std::size_t>(row)]);
            }
            return;
        case config::JingleListRead::Status::WrongLineCount:
            // The rows stay as they were: a file that is not a jingle list must not empty them.
            messages_.showMessage(
                "Список джинглов не загружен: в нём должно быть ровно девять "
                "строк, по одной на джингл, а строк в файле " +
                    std::to_string(read.lineCount) + ".\r\nФайл: " + path,
                "Список джинглов", base::MessageIcon::Warning);
            return;
        case config::JingleListRead::Status::Unreadable:
            messages_.showMessage("Не удалось прочитать список джинглов.\r\nФайл: " + path,
                                  "Список джинглов", base::MessageIcon::Warning);
            return;
    }
}

// Saves the rows as shown, which can differ from the slots until OK is pressed.
void TfrmJinList::Button5Click() {
    QFileDialog dialog(this, QStringLiteral("Сохранить..."), listFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({kListFilter});
    dialog.setDefaultSuffix(QStringLiteral("lst"));
    const QString file = chooseFile_(dialog);
    if (file.isEmpty()) {
        return;
    }
    config::SaveJingleList(file.toStdString(), rows(), messages_);
}

void TfrmJinList::Button6Click() {
    const config::JingleList paths = rows();
    // Row n goes to slot n + 1; slot 0, used by Listen, is left alone.
    for (std::size_t n = 0; n < paths.size(); ++n) {
        playout_.JingleSlots[n + 1] = paths[n];
    }
    // slotsSet_ may be empty, and then nothing is told of the change.
    if (slotsSet_) {
        slotsSet_();
    }
    accept();
}

}  // namespace noctiva::app

/*
 * Builds the schedule tab, which shows the schedule's on switch and the rows the playout core
 * holds, marking in red any row without a due time. The checkbox writes the switch straight into
 * the core. The edit button works only after attach has supplied the message boxes, clock and
 * folder. After the editor closes, it rebuilds the due times, redraws the tab and names any
 * unreadable rows. refresh also runs with the other tabs through the registered refresher.
 */
#include "app/schedule_tab.hpp"

#include <QBrush>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/message_boxes.hpp"
#include "app/schedule_editor.hpp"
#include "app/schedule_file_dialogs.hpp"
#include "app/schedule_formats.hpp"

namespace noctiva::app {

namespace {

constexpr int kDateColumnWidth = 70;

QString qs(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ScheduleTab::ScheduleTab(QWidget* parent, automation::Playout& playout)
    : QWidget(parent), playout_(playout), dialogs_(std::make_unique<QtScheduleFileDialogs>()) {
    setObjectName(QStringLiteral("tsSchedule"));
    auto* layout = new QVBoxLayout(this);
    cbSchedule_ = new QCheckBox(QStringLiteral("Включено"), this);
    cbSchedule_->setObjectName(QStringLiteral("cbSchedule"));
    cbSchedule_->setAccessibleName(QStringLiteral("Расписание включено"));
    Button1_ = new QPushButton(QStringLiteral("Изменить расписание..."), this);
    Button1_->setObjectName(QStringLiteral("Button1"));
    Button1_->setAccessibleName(QStringLiteral("Изменить расписание"));
    // Stays disabled until attach provides what the editor needs; Button1Click also checks the
    // same pointers.
    Button1_->setEnabled(false);
    rasp_ = new QTreeWidget(this);
    rasp_->setObjectName(QStringLiteral("rasp"));
    rasp_->setHeaderLabels(
        {QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Название")});
    rasp_->setRootIsDecorated(false);
    rasp_->setUniformRowHeights(true);
    rasp_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rasp_->setSelectionBehavior(QAbstractItemView::SelectRows);
    rasp_->setColumnWidth(0, kDateColumnWidth);
    rasp_->setColumnWidth(1, 70);
    rasp_->setColumnWidth(2, 160);
    rasp_->setAccessibleName(QStringLiteral("Расписание"));
    layout->addWidget(cbSchedule_);
    layout->addWidget(Button1_);
    layout->addWidget(rasp_, 1);
    // The core's tick runs the schedule only while the switch is on.
    connect(cbSchedule_, &QCheckBox::toggled, this,
            [this](bool checked) { playout_.TimeTable.ScheduleOn = checked; });
    connect(Button1_, &QPushButton::clicked, this, &ScheduleTab::Button1Click);
}

ScheduleTab::~ScheduleTab() = default;

void ScheduleTab::attach(Boxes& boxes, const base::Clock& clock, std::string scheduleFolder) {
    boxes_ = &boxes;
    clock_ = &clock;
    scheduleFolder_ = std::move(scheduleFolder);
    Button1_->setEnabled(true);
}

void ScheduleTab::setFileDialogs(std::unique_ptr<ScheduleFileDialogs> dialogs) {
    dialogs_ = std::move(dialogs);
}

void ScheduleTab::refresh() {
    const automation::Schedule& schedule = playout_.TimeTable;
    {
        // The blocker stops the checkbox from writing back into the core while it only mirrors the
        // core's value.
        const QSignalBlocker block(cbSchedule_);
        cbSchedule_->setChecked(schedule.ScheduleOn);
    }
    rasp_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(schedule.Rows.size()));
    const auto& due = schedule.DueTimes();
    for (std::size_t i = 0; i < schedule.Rows.size(); ++i) {
        const config::ScheduleEntry& row = schedule.Rows[i];
        auto* item = new QTreeWidgetItem(
            QStringList{qs(row.DueDateText), qs(row.DueTimeText), qs(row.PlaylistPath)});
        // Due times are rebuilt with every change of the rows; a row without one never fires.
        if (i < due.size() && !due[i]) {
            for (int column = 0; column < 3; ++column) {
                item->setForeground(column, QBrush(Qt::red));
                item->setToolTip(column,
                                 QStringLiteral("Дата или время не читаются: строка не сработает"));
            }
        }
        items.push_back(item);
    }
    rasp_->addTopLevelItems(items);
    // Without the date only the time of day counts, and the date column goes.
    rasp_->setColumnHidden(0, !schedule.UseDate);
    if (schedule.UseDate) {
        // A column that was hidden is given its width again when the date is back in use.
        rasp_->setColumnWidth(0, kDateColumnWidth);
    }
}

void ScheduleTab::Button1Click() {
    if (boxes_ == nullptr || clock_ == nullptr) {
        return;
    }
    // The folder is created first so that the load and save dialogs open in an existing folder.
    QDir().mkpath(QString::fromStdString(scheduleFolder_));
    {
        // The form lives in its own block, so it is destroyed before the due times are rebuilt
        // from the rows it may have replaced.
        Ttimeform form(playout_.TimeTable, *clock_, *boxes_, *dialogs_,
                       QString::fromStdString(scheduleFolder_), window());
        form.exec();
    }
    // Runs after OK and Cancel alike: the schedule may have fired or dropped rows while the modal
    // editor was open.
    const std::vector<int> bad = playout_.TimeTable.RebuildDueTimes();
    refresh();
    if (!bad.empty()) {
        boxes_->showMessage(unreadableRowsText(bad), "Расписание", base::MessageIcon::Warning);
    }
}

// The tab is parented to the tab widget, which owns it; the refresher keeps a plain pointer to it.
ScheduleTab* scheduleTab(QTabWidget* tabs, automation::Playout& playout,
                         TabRefreshers& refreshers) {
    auto* tab = new ScheduleTab(tabs, playout);
    refreshers.emplace_back([tab] { tab->refresh(); });
    return tab;
}

}  // namespace noctiva::app

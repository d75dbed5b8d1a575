#include "app/schedule_tab.hpp"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "automation/playout.hpp"

namespace noctiva::app {

QWidget* scheduleTab(QTabWidget* tabs, automation::Playout& playout, TabRefreshers& refreshers) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsSchedule"));
    auto* layout = new QVBoxLayout(page);
    auto* on = new QCheckBox(QStringLiteral("Включено"), page);
    on->setObjectName(QStringLiteral("cbScheduleOn"));
    auto* edit = new QPushButton(QStringLiteral("Изменить расписание..."), page);
    edit->setObjectName(QStringLiteral("btEditSchedule"));
    edit->setEnabled(false);
    auto* list = new QTreeWidget(page);
    list->setObjectName(QStringLiteral("lvSchedule"));
    list->setHeaderLabels(
        {QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Плейлист")});
    list->setRootIsDecorated(false);
    list->setAccessibleName(QStringLiteral("Расписание"));
    layout->addWidget(on);
    layout->addWidget(edit);
    layout->addWidget(list, 1);
    QObject::connect(on, &QCheckBox::toggled, page,
                     [&playout](bool checked) { playout.TimeTable.ScheduleOn = checked; });
    refreshers.emplace_back([&playout, on, list] {
        on->setChecked(playout.TimeTable.ScheduleOn);
        list->clear();
        for (const config::ScheduleEntry& row : playout.TimeTable.Rows) {
            list->addTopLevelItem(new QTreeWidgetItem(QStringList{
                QString::fromStdString(row.DueDateText), QString::fromStdString(row.DueTimeText),
                QString::fromStdString(row.PlaylistPath)}));
        }
    });
    return page;
}

}  // namespace noctiva::app

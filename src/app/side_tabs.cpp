#include "app/side_tabs.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "engine/effect_settings.hpp"
#include "ui/level_meter.hpp"

namespace noctiva::app {

namespace {

void addTab(QTabWidget* tabs, QWidget* page, const char* icon, const QString& hint,
            const QString& spoken) {
    const int index =
        tabs->addTab(page, QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))), {});
    tabs->setTabToolTip(index, hint);
    tabs->tabBar()->setAccessibleTabName(index, hint.isEmpty() ? spoken : hint);
    page->setAccessibleName(hint.isEmpty() ? spoken : hint);
}

// The folders of the machine from the home folder down; files and folders are dragged from
// here onto the lists, and a double click adds a file.
QWidget* explorerTab(QTabWidget* tabs, std::function<void(const std::string&)> open) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsExplorer"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* model = new QFileSystemModel(page);
    model->setReadOnly(true);
    model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    const QString home = QDir::homePath();
    model->setRootPath(home);
    auto* tree = new QTreeView(page);
    tree->setObjectName(QStringLiteral("SHView"));
    tree->setModel(model);
    tree->setRootIndex(model->index(home));
    for (int column = 1; column < model->columnCount(); ++column) {
        tree->hideColumn(column);
    }
    tree->setHeaderHidden(true);
    tree->setDragEnabled(true);
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setAccessibleName(QStringLiteral("Проводник"));
    QObject::connect(tree, &QTreeView::doubleClicked, page,
                     [model, open = std::move(open)](const QModelIndex& index) {
                         if (!model->isDir(index)) {
                             open(model->filePath(index).toStdString());
                         }
                     });
    layout->addWidget(tree);
    return page;
}

QWidget* quickSearchTab(QTabWidget* tabs, const std::function<QWidget*(QWidget*)>& makeResults) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsQuickSearch"));
    auto* grid = new QGridLayout(page);
    auto* findLabel = new QLabel(QStringLiteral("Найти:"), page);
    auto* edFindText = new QLineEdit(page);
    edFindText->setObjectName(QStringLiteral("edFindText"));
    edFindText->setAccessibleName(QStringLiteral("Найти"));
    findLabel->setBuddy(edFindText);
    auto* indexLabel = new QLabel(QStringLiteral("Индекс:"), page);
    auto* cbFindIndex = new QComboBox(page);
    cbFindIndex->setObjectName(QStringLiteral("cbFindIndex"));
    cbFindIndex->addItems({QStringLiteral("Название"), QStringLiteral("Исполнитель"),
                           QStringLiteral("Альбом"), QStringLiteral("Год"), QStringLiteral("Жанр"),
                           QStringLiteral("Комментарий"), QStringLiteral("Время")});
    cbFindIndex->setAccessibleName(QStringLiteral("Индекс"));
    indexLabel->setBuddy(cbFindIndex);
    QWidget* results = makeResults(page);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(edFindText, 0, 1);
    grid->addWidget(indexLabel, 1, 0);
    grid->addWidget(cbFindIndex, 1, 1);
    grid->addWidget(results, 2, 0, 1, 2);
    return page;
}

QWidget* tagEditorTab(QTabWidget* tabs) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsTagEditor"));
    return page;
}

QWidget* scheduleTab(QTabWidget* tabs, automation::Playout& playout,
                     std::vector<std::function<void()>>& refreshers) {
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

QWidget* equalizerTab(QTabWidget* tabs, automation::Playout& playout, SideTabs& out,
                      std::vector<std::function<void()>>& refreshers) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsEqualizer"));
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(2);
    static constexpr const char* kBands[] = {"80", "170", "310", "600", "1k",
                                             "3k", "6k",  "12k", "14k", "16k"};
    auto bars = std::make_shared<std::vector<QSlider*>>();
    for (int band = 0; band < 10; ++band) {
        auto* value = new QLabel(QStringLiteral("0"), page);
        value->setAlignment(Qt::AlignCenter);
        auto* bar = new QSlider(Qt::Vertical, page);
        bar->setObjectName(QStringLiteral("eq%1").arg(band));
        bar->setRange(-10, 10);
        bar->setFixedHeight(109);
        bar->setAccessibleName(QStringLiteral("Полоса %1 Гц").arg(QLatin1String(kBands[band])));
        auto* name = new QLabel(QString::fromLatin1(kBands[band]), page);
        name->setAlignment(Qt::AlignCenter);
        grid->addWidget(value, 0, band);
        grid->addWidget(bar, 1, band, Qt::AlignHCenter);
        grid->addWidget(name, 2, band);
        QObject::connect(bar, &QSlider::valueChanged, page, [&playout, band, value](int gain) {
            value->setText(QString::fromStdString(engine::EqualizerBandLabel(gain)));
            if (playout.Effects.EqGains[static_cast<std::size_t>(band)] != gain) {
                engine::SetEqualizerBand(playout.Effects, band, gain, playout.CurrentDeck(),
                                         playout.OtherDeck());
            }
        });
        bars->push_back(bar);
    }
    auto* eqOn = new QCheckBox(QStringLiteral("Эквалайзер"), page);
    eqOn->setObjectName(QStringLiteral("btEqOn"));
    QObject::connect(eqOn, &QCheckBox::toggled, page, [&playout](bool on) {
        if (playout.Effects.EqualizerOn != on) {
            engine::SetEqualizerSwitch(playout.Effects, on, playout.CurrentDeck(),
                                       playout.OtherDeck());
        }
    });
    grid->addWidget(eqOn, 3, 0, 1, 5);

    auto* meters = new QWidget(page);
    auto* meterGrid = new QGridLayout(meters);
    meterGrid->setContentsMargins(0, 0, 0, 0);
    meterGrid->setSpacing(1);
    out.left = new ui::TLevelMeter(13, 109, meters);
    out.left->setObjectName(QStringLiteral("_left"));
    out.left->setAccessibleName(QStringLiteral("Уровень левого канала"));
    out.right = new ui::TLevelMeter(13, 109, meters);
    out.right->setObjectName(QStringLiteral("_right"));
    out.right->setAccessibleName(QStringLiteral("Уровень правого канала"));
    auto* scale = new QWidget(meters);
    auto* scaleLayout = new QVBoxLayout(scale);
    scaleLayout->setContentsMargins(0, 0, 0, 0);
    scaleLayout->setSpacing(0);
    for (const char* mark :
         {"- 0 -", "- 1 -", "- 2 -", "- 3 -", "- 5 -", "- 8 -", "- 13 -", "- 30 -"}) {
        auto* l = new QLabel(QString::fromLatin1(mark), scale);
        QFont f = l->font();
        f.setPixelSize(9);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
        scaleLayout->addWidget(l);
    }
    scale->setFixedHeight(109);
    meterGrid->addWidget(out.left, 0, 0);
    meterGrid->addWidget(scale, 0, 1);
    meterGrid->addWidget(out.right, 0, 2);
    grid->addWidget(meters, 4, 0, 1, 10, Qt::AlignHCenter);
    grid->setRowStretch(5, 1);

    refreshers.emplace_back([&playout, bars, eqOn] {
        for (std::size_t band = 0; band < bars->size(); ++band) {
            (*bars)[band]->setValue(playout.Effects.EqGains[band]);
        }
        eqOn->setChecked(playout.Effects.EqualizerOn);
    });
    return page;
}

QWidget* pluginsTab(QTabWidget* tabs) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsPlugins"));
    auto* layout = new QVBoxLayout(page);
    auto* list = new QListWidget(page);
    list->setObjectName(QStringLiteral("lbPlugins"));
    list->setAccessibleName(QStringLiteral("Модули"));
    list->setEnabled(false);
    auto* add = new QPushButton(QStringLiteral("Add..."), page);
    auto* del = new QPushButton(QStringLiteral("Delete"), page);
    add->setEnabled(false);
    del->setEnabled(false);
    layout->addWidget(list, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(add);
    row->addWidget(del);
    layout->addLayout(row);
    return page;
}

QWidget* crossfadeTab(QTabWidget* tabs, automation::Playout& playout,
                      std::vector<std::function<void()>>& refreshers) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsCrossfade"));
    auto* layout = new QVBoxLayout(page);
    struct Controls {
        QCheckBox* mixOn;
        QDoubleSpinBox* mix;
        QCheckBox* fadeOn;
        QDoubleSpinBox* fade;
    };
    auto controls = std::make_shared<std::vector<Controls>>();
    auto updating = std::make_shared<bool>(false);
    const auto store = [&playout, controls, updating] {
        if (*updating) {
            return;
        }
        config::CrossfadeSettings s{};
        config::MixTableEntry* entries[] = {&s.Music, &s.Advert, &s.Jingle};
        for (std::size_t i = 0; i < 3; ++i) {
            const Controls& c = (*controls)[i];
            config::MixTableEntry& e = *entries[i];
            e.Mix = static_cast<float>(c.mix->value());
            e.Fade = static_cast<float>(c.fade->value());
            e.MixOn = c.mixOn->isChecked() && e.Mix > 0 ? 1 : 0;
            e.FadeOn = c.fadeOn->isChecked() && e.Fade > 0 ? 1 : 0;
        }
        playout.SetCrossfade(s);
    };
    const char* groups[] = {" Музыка ", " Реклама ", " Джингл"};
    const char* names[] = {"Music", "Advert", "Jingle"};
    for (int i = 0; i < 3; ++i) {
        auto* box = new QGroupBox(QString::fromUtf8(groups[i]), page);
        box->setObjectName(QStringLiteral("gb%1").arg(QLatin1String(names[i])));
        auto* grid = new QGridLayout(box);
        Controls c{};
        c.mixOn = new QCheckBox(QStringLiteral("Точка микширования"), box);
        c.fadeOn = new QCheckBox(QStringLiteral("Точка автозатухания"), box);
        c.mix = new QDoubleSpinBox(box);
        c.fade = new QDoubleSpinBox(box);
        for (QDoubleSpinBox* spin : {c.mix, c.fade}) {
            spin->setRange(0.0, 10.0);
            spin->setSingleStep(0.1);
            spin->setDecimals(1);
            QObject::connect(spin, &QDoubleSpinBox::valueChanged, page, store);
        }
        c.mix->setObjectName(QStringLiteral("seMix%1").arg(QLatin1String(names[i])));
        c.fade->setObjectName(QStringLiteral("seFade%1").arg(QLatin1String(names[i])));
        c.mix->setAccessibleName(c.mixOn->text().trimmed() + box->title());
        c.fade->setAccessibleName(c.fadeOn->text().trimmed() + box->title());
        for (QCheckBox* check : {c.mixOn, c.fadeOn}) {
            QObject::connect(check, &QCheckBox::toggled, page, store);
        }
        grid->addWidget(c.mixOn, 0, 0);
        grid->addWidget(c.mix, 0, 1);
        grid->addWidget(c.fadeOn, 1, 0);
        grid->addWidget(c.fade, 1, 1);
        layout->addWidget(box);
        controls->push_back(c);
    }
    layout->addStretch(1);
    refreshers.emplace_back([&playout, controls, updating] {
        *updating = true;
        for (std::size_t i = 0; i < 3; ++i) {
            const config::MixTableEntry& e = playout.MixTable().entries[i + 1];
            const Controls& c = (*controls)[i];
            c.mix->setValue(static_cast<double>(e.Mix));
            c.fade->setValue(static_cast<double>(e.Fade));
            c.mixOn->setChecked(e.MixOn != 0);
            c.fadeOn->setChecked(e.FadeOn != 0);
        }
        *updating = false;
    });
    return page;
}

}  // namespace

SideTabs buildSideTabs(QTabWidget* tabs, automation::Playout& playout,
                       std::function<void(const std::string&)> explorerOpen,
                       const std::function<QWidget*(QWidget*)>& makeResults) {
    SideTabs out;
    auto refreshers = std::make_shared<std::vector<std::function<void()>>>();
    addTab(tabs, explorerTab(tabs, std::move(explorerOpen)), "tab_explorer",
           QStringLiteral("Проводник"), {});
    addTab(tabs, quickSearchTab(tabs, makeResults), "tab_search", QStringLiteral("Быстрый поиск"),
           {});
    addTab(tabs, tagEditorTab(tabs), "tab_tags", QStringLiteral("Редактор тэгов"), {});
    addTab(tabs, scheduleTab(tabs, playout, *refreshers), "tab_schedule",
           QStringLiteral("Расписание"), {});
    addTab(tabs, equalizerTab(tabs, playout, out, *refreshers), "tab_equalizer", {},
           QStringLiteral("Эквалайзер"));
    addTab(tabs, pluginsTab(tabs), "tab_plugins", {}, QStringLiteral("Модули"));
    addTab(tabs, crossfadeTab(tabs, playout, *refreshers), "tab_crossfade", {},
           QStringLiteral("Микширование"));
    out.refresh = [refreshers] {
        for (const auto& refresh : *refreshers) {
            refresh();
        }
    };
    return out;
}

}  // namespace noctiva::app

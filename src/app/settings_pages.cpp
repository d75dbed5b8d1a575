/*
 * Builds the settings dialog's pages from plain Qt widgets and hands each page's controls back in
 * a struct, leaving filling and reading to the dialog. Each builder makes one page under the given
 * parent and lays out its controls with layouts that take ownership of them. It also gives every
 * control an object name, so the control can be found by that name. makeRadioGroup numbers a
 * group's buttons from 0 in the order the items are listed, so a group's checked id is the
 * setting's index, and checkOnly sets that choice back. Beyond the widgets' own defaults, the only
 * state set here is the first silence action being checked.
 */
#include "app/settings_pages.hpp"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>
#include <initializer_list>

namespace noctiva::app {

namespace {

QWidget* makePage(QWidget* parent, const char* name) {
    auto* page = new QWidget(parent);
    page->setObjectName(QLatin1String(name));
    return page;
}

// The accessible name is the visible label with every colon removed and the ends trimmed, so "База
// по умолчанию:" is spoken as "База по умолчанию".
QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& label) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    QString spoken = label;
    spoken.remove(QLatin1Char(':'));
    edit->setAccessibleName(spoken.trimmed());
    return edit;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& spoken) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(spoken);
    // Not auto-default, so this browse button does not become the button that Enter presses in a
    // dialog.
    button->setAutoDefault(false);
    return button;
}

// A titled box of radio buttons laid out in `columns` columns, the buttons' ids in order.
QGroupBox* makeRadioGroup(QWidget* parent, const char* name, const QString& title, int columns,
                          std::initializer_list<const char*> items, QButtonGroup*& group) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    auto* grid = new QGridLayout(box);
    // The group is parented to the box, so it is deleted along with the box, and it carries the
    // box's object name.
    group = new QButtonGroup(box);
    group->setObjectName(QLatin1String(name));
    int id = 0;
    // Rounds up, giving the number of rows: 4 items in 2 columns give (4 + 1) / 2 = 2 rows, so ids
    // 0 and 1 fill the first column and ids 2 and 3 fill the second. 3 items in 3 columns give one
    // row. `columns` must be at least 1.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (const char* item : items) {
        auto* button = new QRadioButton(QString::fromUtf8(item), box);
        // Each button is named "<group>_<id>", for example "RadioGroup1_2" for "High".
        button->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(id));
        // Title " Приоритет: " with "High" is spoken as "Приоритет: High".
        button->setAccessibleName(title.trimmed() + QLatin1Char(' ') + button->text());
        group->addButton(button, id);
        // Filled column by column, as the items are read.
        grid->addWidget(button, id % rows, id / rows);
        ++id;
    }
    return box;
}

}  // namespace

// Every other button is unchecked, so an id that no button has leaves the group empty. Exclusivity
// is turned back on afterwards, so the operator's clicks still act as a radio choice.
void checkOnly(QButtonGroup* group, int id) {
    // An exclusive group cannot be cleared by unchecking its checked button.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) {
        button->setChecked(group->id(button) == id);
    }
    group->setExclusive(true);
}

GeneralPage buildGeneralPage(QWidget* parent) {
    GeneralPage p;
    p.page = makePage(parent, "tsGeneral");
    auto* layout = new QVBoxLayout(p.page);
    auto* form = new QFormLayout;
    // Each label string serves both as the form row's text and, through makeEdit, as the edit's
    // spoken name, so the two stay the same.
    const QString advert = QStringLiteral("Идентификатор рекламы:");
    const QString jingle = QStringLiteral("Идентификатор джингла:");
    const QString vault = QStringLiteral("База по умолчанию:");
    p.edAdvert = makeEdit(p.page, "edAdvert", advert);
    p.edJingl = makeEdit(p.page, "edJingl", jingle);
    p.edDefVault = makeEdit(p.page, "edDefVault", vault);
    p.Button2 = makeButton(p.page, "Button2", QStringLiteral("Открыть..."),
                           QStringLiteral("Выбрать базу по умолчанию"));
    auto* vaultRow = new QHBoxLayout;
    // The database edit takes the row's spare width, with the "Открыть..." button beside it.
    vaultRow->addWidget(p.edDefVault, 1);
    vaultRow->addWidget(p.Button2);
    form->addRow(advert, p.edAdvert);
    form->addRow(jingle, p.edJingl);
    form->addRow(vault, vaultRow);
    layout->addLayout(form);
    p.autotag = new QCheckBox(QStringLiteral("редактор тэгов показывает текущий трек"), p.page);
    p.autotag->setObjectName(QStringLiteral("autotag"));
    layout->addWidget(p.autotag);
    layout->addWidget(makeRadioGroup(p.page, "RadioGroup1", QStringLiteral(" Приоритет: "), 2,
                                     {"Idle", "Normal", "High", "Realtime"}, p.RadioGroup1));
    layout->addStretch(1);
    return p;
}

QWidget* buildLineInPage(QWidget* parent) {
    return makePage(parent, "tsLineIn");
}

ReportPage buildReportPage(QWidget* parent) {
    ReportPage p;
    p.page = makePage(parent, "tsReport");
    auto* layout = new QVBoxLayout(p.page);
    p.cbReport = new QCheckBox(QStringLiteral("Создавать файл отчета"), p.page);
    p.cbReport->setObjectName(QStringLiteral("cbReport"));
    layout->addWidget(p.cbReport);
    layout->addStretch(1);
    return p;
}

// Builds the silence-detector page: an on/off box, the interval slider with its value label, and
// the action to take.
QuietPage buildQuietPage(QWidget* parent) {
    QuietPage p;
    p.page = makePage(parent, "tsQuiet");
    auto* layout = new QVBoxLayout(p.page);
    p.cbQuiet = new QCheckBox(QStringLiteral("Вкл"), p.page);
    p.cbQuiet->setObjectName(QStringLiteral("cbQuiet"));
    p.cbQuiet->setAccessibleName(QStringLiteral("Детектор тишины включен"));
    layout->addWidget(p.cbQuiet);

    auto* intervalRow = new QHBoxLayout;
    auto* interval = new QLabel(QStringLiteral("Интервал"), p.page);
    p.tbTime = new QSlider(Qt::Horizontal, p.page);
    p.tbTime->setObjectName(QStringLiteral("tbTime"));
    // The interval runs from 1 to 600, and Page Up/Down move it by 60.
    p.tbTime->setRange(1, 600);
    p.tbTime->setPageStep(60);
    p.tbTime->setAccessibleName(QStringLiteral("Интервал"));
    interval->setBuddy(p.tbTime);
    // Label5 is left without text here; the dialog sets it.
    p.Label5 = new QLabel(p.page);
    p.Label5->setObjectName(QStringLiteral("Label5"));
    intervalRow->addWidget(interval);
    intervalRow->addWidget(p.tbTime, 1);
    intervalRow->addWidget(p.Label5);
    layout->addLayout(intervalRow);

    auto* actions = new QGroupBox(QStringLiteral("При обнаружении тишины:"), p.page);
    auto* actionLayout = new QVBoxLayout(actions);
    p.RadioButton1 = new QRadioButton(QStringLiteral("Перейти к следующему треку"), actions);
    p.RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    p.RadioButton2 = new QRadioButton(QStringLiteral("Начать плейлист заново"), actions);
    p.RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    p.RadioButton3 = new QRadioButton(QStringLiteral("Загрузить  аварийный плейлист"), actions);
    p.RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    // The three action buttons share one parent box, so Qt keeps them mutually exclusive. Checking
    // the first means one action is always chosen.
    p.RadioButton1->setChecked(true);
    // The emergency playlist path sits in the same box, below the third action.
    p.edList = makeEdit(actions, "edList", QStringLiteral("Аварийный плейлист"));
    p.Button4 = makeButton(actions, "Button4", QStringLiteral("Выбрать..."),
                           QStringLiteral("Выбрать аварийный плейлист"));
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(p.edList, 1);
    listRow->addWidget(p.Button4);
    actionLayout->addWidget(p.RadioButton1);
    actionLayout->addWidget(p.RadioButton2);
    actionLayout->addWidget(p.RadioButton3);
    actionLayout->addLayout(listRow);
    layout->addWidget(actions);
    layout->addStretch(1);
    return p;
}

OutputPage buildOutputPage(QWidget* parent) {
    OutputPage p;
    p.page = makePage(parent, "tsOutput");
    auto* layout = new QVBoxLayout(p.page);
    auto* rateRow = new QHBoxLayout;
    auto* rate = new QLabel(QStringLiteral("Sample rate:"), p.page);
    p.ComboBox1 = new QComboBox(p.page);
    p.ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The sample rate can only be one of these three.
    p.ComboBox1->addItems(
        {QStringLiteral("44100"), QStringLiteral("48000"), QStringLiteral("96000")});
    p.ComboBox1->setAccessibleName(QStringLiteral("Sample rate"));
    rate->setBuddy(p.ComboBox1);
    rateRow->addWidget(rate);
    rateRow->addWidget(p.ComboBox1);
    rateRow->addWidget(new QLabel(QStringLiteral("(Нужен перезапуск программы)"), p.page));
    rateRow->addStretch(1);
    layout->addLayout(rateRow);
    // Three columns for three items give a single row, and the two volume items in two columns
    // likewise give one row.
    layout->addWidget(makeRadioGroup(p.page, "RadioGroup2", QStringLiteral(" Resolution (bit) "), 3,
                                     {"8", "16", "32"}, p.RadioGroup2));
    layout->addWidget(makeRadioGroup(p.page, "RadioGroup3", QStringLiteral(" Volume "), 2,
                                     {"Linear", "Logarithmic"}, p.RadioGroup3));
    layout->addStretch(1);
    return p;
}

}  // namespace noctiva::app

// The four tabs of the effects dialog: every control with its range and starting position, and
// the buttons wired to the change handlers.
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <algorithm>

#include "app/fx_dialog.hpp"
#include "app/radio_group.hpp"

namespace noctiva::app {

namespace {

// A page whose grid has the top row of buttons and then caption | bar | value rows.
QGridLayout* pageGrid(QWidget* page, QHBoxLayout*& top) {
    auto* grid = new QGridLayout(page);
    grid->setColumnStretch(1, 1);
    top = new QHBoxLayout;
    top->setSpacing(4);
    grid->addLayout(top, 0, 0, 1, 3);
    return grid;
}

}  // namespace

QSlider* TFXFrm::addBar(QGridLayout* grid, int row, const char* name, const QString& caption,
                        const QString& accessible, int min, int max, int position, QLabel*& value,
                        const char* valueName) {
    QWidget* page = grid->parentWidget();
    auto* label = new QLabel(caption, page);
    auto* bar = new QSlider(Qt::Horizontal, page);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setAccessibleName(accessible);
    bar->setRange(min, max);
    bar->setValue(position);
    bar->setMinimumWidth(220);
    // A step of one position for the arrow keys, a tenth of the range for Page Up and Down.
    bar->setPageStep(std::max(1, (max - min) / 10));
    label->setBuddy(bar);
    value = new QLabel(page);
    value->setObjectName(QString::fromLatin1(valueName));
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("3000.000 ms")));
    grid->addWidget(label, row, 0);
    grid->addWidget(bar, row, 1);
    grid->addWidget(value, row, 2);
    return bar;
}

QPushButton* TFXFrm::addSwitch(QHBoxLayout* row, const char* name, const QString& effect) {
    auto* button = addButton(row, name, QStringLiteral("Вкл"), effect + QStringLiteral(": вкл"));
    button->setCheckable(true);
    return button;
}

QPushButton* TFXFrm::addButton(QHBoxLayout* row, const char* name, const QString& text,
                               const QString& accessible) {
    auto* button = new QPushButton(text, row->parentWidget());
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(accessible);
    button->setAutoDefault(false);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(text) + 20);
    row->addWidget(button);
    return button;
}

PresetBox* TFXFrm::addPresetBox(QHBoxLayout* row, config::PresetKind kind,
                                const PresetBoxNames& names, const QString& effect) {
    auto* box = new PresetBox(presets_, kind, messages_, names, row->parentWidget());
    box->combo()->setAccessibleName(effect + QStringLiteral(": пресет"));
    // The name is typed into the combo's own edit field, which a screen reader announces apart.
    box->combo()->lineEdit()->setAccessibleName(effect + QStringLiteral(": имя пресета"));
    for (const char* button : {names.save, names.del}) {
        if (auto* b = box->findChild<QPushButton*>(QString::fromLatin1(button))) {
            b->setAutoDefault(false);
            b->setAccessibleName(effect + QStringLiteral(": ") + b->accessibleName().toLower());
        }
    }
    row->addWidget(box, 1);
    return box;
}

QWidget* TFXFrm::buildReverbPage(QTabWidget* tabs) {
    const QString effect = QStringLiteral("Реверберация");
    auto* page = new QWidget(tabs);
    QHBoxLayout* top = nullptr;
    QGridLayout* grid = pageGrid(page, top);
    SpeedButton11_ = addSwitch(top, "SpeedButton11", effect);
    preverb_ = addPresetBox(top, config::PresetKind::Reverb,
                            {"preverb", "SpeedButton9", "SpeedButton10"}, effect);
    QPushButton* random = addButton(top, "SpeedButton20", QStringLiteral("Random"),
                                    QStringLiteral("Реверберация: случайные параметры"));
    QPushButton* reset = addButton(top, "SpeedButton13", QStringLiteral("Reset"),
                                   QStringLiteral("Реверберация: сбросить параметры"));
    rvgain_ = addBar(grid, 1, "rvgain", QStringLiteral("In gain"),
                     QStringLiteral("Реверберация: входное усиление, дБ"), -96, 0, 0, lbrvgain_,
                     "lbrvgain");
    rvmix_ = addBar(grid, 2, "rvmix", QStringLiteral("Reverb mix"),
                    QStringLiteral("Реверберация: доля реверберации, дБ"), -96, 0, 0, lbrvmix_,
                    "lbrvmix");
    rvtime_ = addBar(grid, 3, "rvtime", QStringLiteral("Reverb time"),
                     QStringLiteral("Реверберация: время, мс"), 1, 3000000, 1000000, lbrvtime_,
                     "lbrvtime");
    rvhf_ = addBar(grid, 4, "rvhf", QStringLiteral("HF ratio"),
                   QStringLiteral("Реверберация: отношение затухания высоких частот"), 1, 999, 1,
                   lbrvhf_, "lbrvhf");
    grid->setRowStretch(5, 1);
    for (QSlider* bar : {rvgain_, rvmix_, rvtime_, rvhf_}) {
        connect(bar, &QSlider::valueChanged, this, &TFXFrm::rvgainChange);
    }
    connect(SpeedButton11_, &QPushButton::clicked, this, &TFXFrm::SpeedButton11Click);
    connect(reset, &QPushButton::clicked, this,
            [this] { setReverbControls(engine::ReverbReset()); });
    connect(random, &QPushButton::clicked, this, [this] {
        setReverbControls(
            engine::ReverbRandom(reverbControls(), [this](int n) { return draw(n); }));
    });
    return page;
}

QWidget* TFXFrm::buildFlangerPage(QTabWidget* tabs) {
    const QString effect = QStringLiteral("Флэнжер");
    auto* page = new QWidget(tabs);
    QHBoxLayout* top = nullptr;
    QGridLayout* grid = pageGrid(page, top);
    SpeedButton2_ = addSwitch(top, "SpeedButton2", effect);
    pflanger_ = addPresetBox(top, config::PresetKind::Flanger,
                             {"pflanger", "SpeedButton1", "SpeedButton4"}, effect);
    QPushButton* random = addButton(top, "SpeedButton19", QStringLiteral("Random"),
                                    QStringLiteral("Флэнжер: случайные параметры"));
    QPushButton* reset = addButton(top, "SpeedButton14", QStringLiteral("Reset"),
                                   QStringLiteral("Флэнжер: сбросить параметры"));
    flwet_ = addBar(grid, 1, "flwet", QStringLiteral("Wet/dry mix"),
                    QStringLiteral("Флэнжер: доля эффекта, %"), 0, 100, 0, Label17_, "Label17");
    fldepth_ = addBar(grid, 2, "fldepth", QStringLiteral("Depth"),
                      QStringLiteral("Флэнжер: глубина, %"), 0, 100, 25, Label18_, "Label18");
    flfeed_ = addBar(grid, 3, "flfeed", QStringLiteral("Feedback"),
                     QStringLiteral("Флэнжер: обратная связь, %"), -99, 99, 0, Label19_, "Label19");
    flfreq_ = addBar(grid, 4, "flfreq", QStringLiteral("Frequency"),
                     QStringLiteral("Флэнжер: частота, Гц"), 0, 10, 0, Label20_, "Label20");
    fldelay_ = addBar(grid, 5, "fldelay", QStringLiteral("Delay"),
                      QStringLiteral("Флэнжер: задержка, мс"), 0, 4, 0, Label3_, "Label3");
    flwf_ = new RadioGroup(QStringLiteral(" Waveform "),
                           {QStringLiteral("Triangle"), QStringLiteral("Sine")}, 1, page);
    flwf_->setObjectName(QStringLiteral("flwf"));
    flwf_->setAccessibleName(QStringLiteral("Флэнжер: форма волны"));
    flwf_->setItemIndex(0);
    flphase_ = new RadioGroup(QStringLiteral(" Phase "),
                              {QStringLiteral("-180"), QStringLiteral("-90"), QStringLiteral("0"),
                               QStringLiteral("90"), QStringLiteral("180")},
                              3, page);
    flphase_->setObjectName(QStringLiteral("flphase"));
    flphase_->setAccessibleName(QStringLiteral("Флэнжер: фаза"));
    flphase_->setItemIndex(2);
    auto* groups = new QHBoxLayout;
    groups->addWidget(flwf_);
    groups->addWidget(flphase_, 1);
    grid->addLayout(groups, 6, 0, 1, 3);
    grid->setRowStretch(7, 1);
    for (QSlider* bar : {flwet_, fldepth_, flfeed_, flfreq_, fldelay_}) {
        connect(bar, &QSlider::valueChanged, this, &TFXFrm::flwetChange);
    }
    for (RadioGroup* group : {flwf_, flphase_}) {
        connect(group, &RadioGroup::itemIndexChanged, this, &TFXFrm::flwetChange);
    }
    connect(SpeedButton2_, &QPushButton::clicked, this, &TFXFrm::SpeedButton2Click);
    connect(reset, &QPushButton::clicked, this,
            [this] { setFlangerControls(engine::FlangerReset()); });
    connect(random, &QPushButton::clicked, this, [this] {
        setFlangerControls(engine::FlangerRandom([this](int n) { return draw(n); }));
    });
    return page;
}

QWidget* TFXFrm::buildEchoPage(QTabWidget* tabs) {
    const QString effect = QStringLiteral("Эхо");
    auto* page = new QWidget(tabs);
    QHBoxLayout* top = nullptr;
    QGridLayout* grid = pageGrid(page, top);
    SpeedButton3_ = addSwitch(top, "SpeedButton3", effect);
    pecho_ = addPresetBox(top, config::PresetKind::Echo, {"pecho", "SpeedButton5", "SpeedButton6"},
                          effect);
    QPushButton* random = addButton(top, "SpeedButton18", QStringLiteral("Random"),
                                    QStringLiteral("Эхо: случайные параметры"));
    QPushButton* reset = addButton(top, "SpeedButton15", QStringLiteral("Reset"),
                                   QStringLiteral("Эхо: сбросить параметры"));
    ecwet_ = addBar(grid, 1, "ecwet", QStringLiteral("Wet/dry mix"),
                    QStringLiteral("Эхо: доля эффекта, %"), 0, 100, 0, Label25_, "Label25");
    ecfeed_ = addBar(grid, 2, "ecfeed", QStringLiteral("Feedback"),
                     QStringLiteral("Эхо: обратная связь, %"), 0, 100, 0, Label26_, "Label26");
    ecleft_ = addBar(grid, 3, "ecleft", QStringLiteral("Left delay"),
                     QStringLiteral("Эхо: задержка левого канала, мс"), 1, 2000, 333, Label27_,
                     "Label27");
    ecright_ = addBar(grid, 4, "ecright", QStringLiteral("Right delay"),
                      QStringLiteral("Эхо: задержка правого канала, мс"), 1, 2000, 333, Label28_,
                      "Label28");
    ecswap_ =
        new QCheckBox(QStringLiteral("Swap left and right delays between successful echo"), page);
    ecswap_->setObjectName(QStringLiteral("ecswap"));
    ecswap_->setAccessibleName(QStringLiteral("Эхо: менять задержки каналов местами"));
    grid->addWidget(ecswap_, 5, 0, 1, 3);
    grid->setRowStretch(6, 1);
    for (QSlider* bar : {ecwet_, ecfeed_, ecleft_, ecright_}) {
        connect(bar, &QSlider::valueChanged, this, &TFXFrm::ecwetChange);
    }
    connect(ecswap_, &QCheckBox::toggled, this, &TFXFrm::ecwetChange);
    connect(SpeedButton3_, &QPushButton::clicked, this, &TFXFrm::SpeedButton3Click);
    connect(reset, &QPushButton::clicked, this, [this] { setEchoControls(engine::EchoReset()); });
    connect(random, &QPushButton::clicked, this,
            [this] { setEchoControls(engine::EchoRandom([this](int n) { return draw(n); })); });
    return page;
}

QWidget* TFXFrm::buildGarglePage(QTabWidget* tabs) {
    const QString effect = QStringLiteral("Гаргл");
    auto* page = new QWidget(tabs);
    QHBoxLayout* top = nullptr;
    QGridLayout* grid = pageGrid(page, top);
    SpeedButton7_ = addSwitch(top, "SpeedButton7", effect);
    pg_ = addPresetBox(top, config::PresetKind::Gargle, {"pg", "SpeedButton8", "SpeedButton12"},
                       effect);
    QPushButton* random = addButton(top, "SpeedButton17", QStringLiteral("Random"),
                                    QStringLiteral("Гаргл: случайные параметры"));
    grate_ = addBar(grid, 1, "grate", QStringLiteral("Rate"), QStringLiteral("Гаргл: частота, Гц"),
                    1, 1000, 1, Label6_, "Label6");
    gw_ = new RadioGroup(QStringLiteral(" Waveform "),
                         {QStringLiteral("Triangle"), QStringLiteral("Square")}, 1, page);
    gw_->setObjectName(QStringLiteral("gw"));
    gw_->setAccessibleName(QStringLiteral("Гаргл: форма волны"));
    gw_->setItemIndex(0);
    grid->addWidget(gw_, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    connect(grate_, &QSlider::valueChanged, this, &TFXFrm::l2roomChange);
    connect(gw_, &RadioGroup::itemIndexChanged, this, &TFXFrm::l2roomChange);
    connect(SpeedButton7_, &QPushButton::clicked, this, &TFXFrm::SpeedButton7Click);
    connect(random, &QPushButton::clicked, this,
            [this] { setGargleControls(engine::GargleRandom([this](int n) { return draw(n); })); });
    return page;
}

}  // namespace noctiva::app

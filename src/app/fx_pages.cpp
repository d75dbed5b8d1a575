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

// Builds one tab's page and its top row: the on switch, the preset box, Random, and Reset only
// when names.reset is set. The grid has three columns (caption, slider, value), and row 0 holds
// the top row, so the build*Page methods start at row 1. With no reset name, p.reset stays null
// from the value-initialised p{}, and the caller must not connect it.
TFXFrm::EffectPage TFXFrm::addEffectPage(QTabWidget* tabs, const QString& effect,
                                         config::PresetKind kind, const EffectRowNames& names) {
    EffectPage p{};
    p.page = new QWidget(tabs);
    p.grid = new QGridLayout(p.page);
    p.grid->setColumnStretch(1, 1);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    // The row goes into the grid before any button is made, because addButton and addPresetBox
    // parent their widgets to row->parentWidget(), and a layout outside the grid has none.
    p.grid->addLayout(top, 0, 0, 1, 3);
    p.onSwitch = addSwitch(top, names.onSwitch, effect);
    p.presets = addPresetBox(top, kind, names.presets, effect);
    p.random = addButton(top, names.random, QStringLiteral("Random"),
                         effect + QStringLiteral(": случайные параметры"));
    if (names.reset != nullptr) {
        p.reset = addButton(top, names.reset, QStringLiteral("Reset"),
                            effect + QStringLiteral(": сбросить параметры"));
    }
    return p;
}

// Fills one grid row with a caption, the slider and a value label, all children of the grid's
// page; the label is handed back through `value`. Page step examples: a range of 1..3000000 gives
// 299999, and 0..4 gives 0 from the division and 1 after std::max.
QSlider* TFXFrm::addBar(QGridLayout* grid, int row, const char* name, const QString& caption,
                        const QString& accessible, int min, int max, int position, QLabel*& value,
                        const char* valueName) {
    QWidget* page = grid->parentWidget();
    auto* label = new QLabel(caption, page);
    auto* bar = new QSlider(Qt::Horizontal, page);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setAccessibleName(accessible);
    bar->setRange(min, max);
    // Set before any handler is connected, so building the page calls no change handler.
    bar->setValue(position);
    bar->setMinimumWidth(220);
    // A step of one position for the arrow keys, a tenth of the range for Page Up and Down.
    bar->setPageStep(std::max(1, (max - min) / 10));
    label->setBuddy(bar);
    value = new QLabel(page);
    value->setObjectName(QString::fromLatin1(valueName));
    // At least as wide as "3000.000 ms", so the value column keeps one width as the shown value
    // changes.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("3000.000 ms")));
    grid->addWidget(label, row, 0);
    grid->addWidget(bar, row, 1);
    grid->addWidget(value, row, 2);
    return bar;
}

// The group is not placed in the grid; the caller places it. Like the sliders, it gets its
// starting item before its handler is connected.
RadioGroup* TFXFrm::addRadioGroup(QWidget* page, const char* name, const QString& title,
                                  const QStringList& items, int columns, const QString& accessible,
                                  int index) {
    auto* group = new RadioGroup(title, items, columns, page);
    group->setObjectName(QString::fromLatin1(name));
    group->setAccessibleName(accessible);
    group->setItemIndex(index);
    return group;
}

// Checkable, so the button holds the on or off state between clicks.
QPushButton* TFXFrm::addSwitch(QHBoxLayout* row, const char* name, const QString& effect) {
    auto* button = addButton(row, name, QStringLiteral("Вкл"), effect + QStringLiteral(": вкл"));
    button->setCheckable(true);
    return button;
}

// With autoDefault off, the button never becomes the dialog's default when it has focus. The fixed
// width, text width plus 20, leaves the row's spare space to the preset box.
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

// Gives the preset box's combo, edit field and save and delete buttons screen-reader names. Each
// button is looked up by the object name from `names`, and one that is not found is skipped. A
// found button's accessible name is lowercased and prefixed with the effect, so "X" on the echo
// page becomes "Эхо: x".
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

// Reverb tab: all four sliders run rvgainChange, so any move handles the whole reverb set. Unlike
// the other tabs, Random hands engine::ReverbRandom the current controls as well as draw.
QWidget* TFXFrm::buildReverbPage(QTabWidget* tabs) {
    const EffectPage p =
        addEffectPage(tabs, QStringLiteral("Реверберация"), config::PresetKind::Reverb,
                      {.onSwitch = "SpeedButton11",
                       .presets = {"preverb", "SpeedButton9", "SpeedButton10"},
                       .random = "SpeedButton20",
                       .reset = "SpeedButton13"});
    // Random and Reset are not kept as members; they live on only through their connections.
    SpeedButton11_ = p.onSwitch;
    preverb_ = p.presets;
    QGridLayout* grid = p.grid;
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
    // The row after the last control takes the spare height, so the controls stay packed at the
    // top.
    grid->setRowStretch(5, 1);
    for (QSlider* bar : {rvgain_, rvmix_, rvtime_, rvhf_}) {
        connect(bar, &QSlider::valueChanged, this, &TFXFrm::rvgainChange);
    }
    connect(SpeedButton11_, &QPushButton::clicked, this, &TFXFrm::SpeedButton11Click);
    connect(p.reset, &QPushButton::clicked, this,
            [this] { setReverbControls(engine::ReverbReset()); });
    connect(p.random, &QPushButton::clicked, this, [this] {
        setReverbControls(
            engine::ReverbRandom(reverbControls(), [this](int n) { return draw(n); }));
    });
    return p.page;
}

// Flanger tab: five sliders, then the waveform and phase groups, all running flwetChange.
QWidget* TFXFrm::buildFlangerPage(QTabWidget* tabs) {
    const EffectPage p = addEffectPage(tabs, QStringLiteral("Флэнжер"), config::PresetKind::Flanger,
                                       {.onSwitch = "SpeedButton2",
                                        .presets = {"pflanger", "SpeedButton1", "SpeedButton4"},
                                        .random = "SpeedButton19",
                                        .reset = "SpeedButton14"});
    SpeedButton2_ = p.onSwitch;
    pflanger_ = p.presets;
    QGridLayout* grid = p.grid;
    flwet_ = addBar(grid, 1, "flwet", QStringLiteral("Wet/dry mix"),
                    QStringLiteral("Флэнжер: доля эффекта, %"), 0, 100, 0, Label17_, "Label17");
    fldepth_ = addBar(grid, 2, "fldepth", QStringLiteral("Depth"),
                      QStringLiteral("Флэнжер: глубина, %"), 0, 100, 25, Label18_, "Label18");
    flfeed_ = addBar(grid, 3, "flfeed", QStringLiteral("Feedback"),
                     QStringLiteral("Флэнжер: обратная связь, %"), -99, 99, 0, Label19_, "Label19");
    flfreq_ = addBar(grid, 4, "flfreq", QStringLiteral("Frequency"),
                     QStringLiteral("Флэнжер: частота, Гц"), 0, 10, 0, Label20_, "Label20");
    // Range 0..4: the division in addBar gives 0, so std::max makes the page step 1.
    fldelay_ = addBar(grid, 5, "fldelay", QStringLiteral("Delay"),
                      QStringLiteral("Флэнжер: задержка, мс"), 0, 4, 0, Label3_, "Label3");
    flwf_ = addRadioGroup(p.page, "flwf", QStringLiteral(" Waveform "),
                          {QStringLiteral("Triangle"), QStringLiteral("Sine")}, 1,
                          QStringLiteral("Флэнжер: форма волны"), 0);
    // Five phases starting at index 2, the "0" item.
    flphase_ = addRadioGroup(p.page, "flphase", QStringLiteral(" Phase "),
                             {QStringLiteral("-180"), QStringLiteral("-90"), QStringLiteral("0"),
                              QStringLiteral("90"), QStringLiteral("180")},
                             3, QStringLiteral("Флэнжер: фаза"), 2);
    auto* groups = new QHBoxLayout;
    groups->addWidget(flwf_);
    groups->addWidget(flphase_, 1);
    // Spans all three columns under the sliders, and the phase group takes the row's spare width.
    grid->addLayout(groups, 6, 0, 1, 3);
    grid->setRowStretch(7, 1);
    for (QSlider* bar : {flwet_, fldepth_, flfeed_, flfreq_, fldelay_}) {
        connect(bar, &QSlider::valueChanged, this, &TFXFrm::flwetChange);
    }
    for (RadioGroup* group : {flwf_, flphase_}) {
        connect(group, &RadioGroup::itemIndexChanged, this, &TFXFrm::flwetChange);
    }
    connect(SpeedButton2_, &QPushButton::clicked, this, &TFXFrm::SpeedButton2Click);
    connect(p.reset, &QPushButton::clicked, this,
            [this] { setFlangerControls(engine::FlangerReset()); });
    connect(p.random, &QPushButton::clicked, this, [this] {
        setFlangerControls(engine::FlangerRandom([this](int n) { return draw(n); }));
    });
    return p.page;
}

// Echo tab: the four sliders and the swap checkbox all run ecwetChange.
QWidget* TFXFrm::buildEchoPage(QTabWidget* tabs) {
    const EffectPage p = addEffectPage(tabs, QStringLiteral("Эхо"), config::PresetKind::Echo,
                                       {.onSwitch = "SpeedButton3",
                                        .presets = {"pecho", "SpeedButton5", "SpeedButton6"},
                                        .random = "SpeedButton18",
                                        .reset = "SpeedButton15"});
    SpeedButton3_ = p.onSwitch;
    pecho_ = p.presets;
    QGridLayout* grid = p.grid;
    ecwet_ = addBar(grid, 1, "ecwet", QStringLiteral("Wet/dry mix"),
                    QStringLiteral("Эхо: доля эффекта, %"), 0, 100, 0, Label25_, "Label25");
    ecfeed_ = addBar(grid, 2, "ecfeed", QStringLiteral("Feedback"),
                     QStringLiteral("Эхо: обратная связь, %"), 0, 100, 0, Label26_, "Label26");
    // Both delays start at 333 of 1..2000, with a page step of 1999 / 10 = 199.
    ecleft_ = addBar(grid, 3, "ecleft", QStringLiteral("Left delay"),
                     QStringLiteral("Эхо: задержка левого канала, мс"), 1, 2000, 333, Label27_,
                     "Label27");
    ecright_ = addBar(grid, 4, "ecright", QStringLiteral("Right delay"),
                      QStringLiteral("Эхо: задержка правого канала, мс"), 1, 2000, 333, Label28_,
                      "Label28");
    // The swap option has no value label and starts unchecked.
    ecswap_ =
        new QCheckBox(QStringLiteral("Swap left and right delays between successful echo"), p.page);
    ecswap_->setObjectName(QStringLiteral("ecswap"));
    ecswap_->setAccessibleName(QStringLiteral("Эхо: менять задержки каналов местами"));
    grid->addWidget(ecswap_, 5, 0, 1, 3);
    grid->setRowStretch(6, 1);
    for (QSlider* bar : {ecwet_, ecfeed_, ecleft_, ecright_}) {
        connect(bar, &QSlider::valueChanged, this, &TFXFrm::ecwetChange);
    }
    connect(ecswap_, &QCheckBox::toggled, this, &TFXFrm::ecwetChange);
    connect(SpeedButton3_, &QPushButton::clicked, this, &TFXFrm::SpeedButton3Click);
    connect(p.reset, &QPushButton::clicked, this, [this] { setEchoControls(engine::EchoReset()); });
    connect(p.random, &QPushButton::clicked, this,
            [this] { setEchoControls(engine::EchoRandom([this](int n) { return draw(n); })); });
    return p.page;
}

// Gargle tab: one slider and one waveform group, both running l2roomChange. The names give no
// reset button, so p.reset is null here and only Random is connected.
QWidget* TFXFrm::buildGarglePage(QTabWidget* tabs) {
    const EffectPage p = addEffectPage(tabs, QStringLiteral("Гаргл"), config::PresetKind::Gargle,
                                       {.onSwitch = "SpeedButton7",
                                        .presets = {"pg", "SpeedButton8", "SpeedButton12"},
                                        .random = "SpeedButton17",
                                        .reset = nullptr});
    SpeedButton7_ = p.onSwitch;
    pg_ = p.presets;
    QGridLayout* grid = p.grid;
    grate_ = addBar(grid, 1, "grate", QStringLiteral("Rate"), QStringLiteral("Гаргл: частота, Гц"),
                    1, 1000, 1, Label6_, "Label6");
    gw_ = addRadioGroup(p.page, "gw", QStringLiteral(" Waveform "),
                        {QStringLiteral("Triangle"), QStringLiteral("Square")}, 1,
                        QStringLiteral("Гаргл: форма волны"), 0);
    grid->addWidget(gw_, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    connect(grate_, &QSlider::valueChanged, this, &TFXFrm::l2roomChange);
    connect(gw_, &RadioGroup::itemIndexChanged, this, &TFXFrm::l2roomChange);
    connect(SpeedButton7_, &QPushButton::clicked, this, &TFXFrm::SpeedButton7Click);
    connect(p.random, &QPushButton::clicked, this,
            [this] { setGargleControls(engine::GargleRandom([this](int n) { return draw(n); })); });
    return p.page;
}

}  // namespace noctiva::app

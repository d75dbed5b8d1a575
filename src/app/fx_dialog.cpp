/*
 * Builds the additional-effects dialog and keeps its controls and the playout's shared effect
 * settings in step, in both directions. Moving a control runs its tab's change handler, which
 * reads every control of that tab, rebuilds the record in playout_.Effects, applies it and marks
 * the preset as "Default". FormShow goes the other way, from the stored settings to the controls.
 * The loading_ flag marks such loads, so that the handlers then leave the preset names alone and
 * emit no settingsChanged. Each preset box reads the current record as bytes for saving and hands
 * loaded bytes back to applyPreset, which writes the record and reloads the controls.
 */
#include "app/fx_dialog.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstddef>

#include "app/preset_box.hpp"
#include "app/radio_group.hpp"
#include "automation/playout.hpp"

namespace noctiva::app {

namespace {

// The preset name that any move of a control by the operator writes, on the box and in the
// settings.
const std::string kDefaultPreset = "Default";

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// A record's byte image as a preset stores it.
template <typename Record>
PresetBox::Record bytesOf(const Record& record) {
    // The record is wrapped in the engine's EffectRecord and serialised, then each byte is copied
    // as an unsigned byte, the form a preset box stores.
    const std::vector<std::byte> image = audio::toBytes(audio::EffectRecord{record});
    PresetBox::Record bytes;
    bytes.reserve(image.size());
    for (const std::byte b : image) {
        bytes.push_back(static_cast<std::uint8_t>(b));
    }
    return bytes;
}

// Sets the box only when its state differs, as the bars do, so that an unchanged value runs no
// handler.
void setChecked(QCheckBox* box, bool checked) {
    if (box->isChecked() != checked) {
        box->setChecked(checked);
    }
}

}  // namespace

TFXFrm::TFXFrm(automation::Playout& playout, config::PresetStore& presets,
               base::UserMessages& messages, QWidget* parent)
    : QDialog(parent),
      playout_(playout),
      presets_(presets),
      messages_(messages),
      random_(std::random_device{}()) {
    setObjectName(QStringLiteral("FXFrm"));
    setWindowTitle(QStringLiteral("Additional FX"));
    // On top but not modal: the operator can keep working the main window while the effects are
    // adjusted.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    tabs->addTab(buildReverbPage(tabs), QStringLiteral("Reverb"));
    tabs->addTab(buildFlangerPage(tabs), QStringLiteral("Flanger"));
    tabs->addTab(buildEchoPage(tabs), QStringLiteral("Echo"));
    tabs->addTab(buildGarglePage(tabs), QStringLiteral("Gargle"));

    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("Button1"));
    close->setAccessibleName(QStringLiteral("Закрыть окно эффектов"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // However the dialog is closed (the button, Esc, the close box), it goes; the settings stay.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);

    auto* column = new QVBoxLayout(this);
    column->addWidget(tabs);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    column->addLayout(bottom);

    // Each preset box gets two callbacks: one reads its effect's current record as bytes for
    // saving, the other applies loaded bytes to that record and to its preset name.
    preverb_->setCurrentRecord([this] { return bytesOf(playout_.Effects.ReverbSettings); });
    preverb_->setApply([this](std::span<const std::uint8_t> bytes) {
        applyPreset(bytes, playout_.Effects.ReverbSettings, playout_.Effects.ReverbPreset,
                    preverb_);
    });
    pflanger_->setCurrentRecord([this] { return bytesOf(playout_.Effects.FlangerSettings); });
    pflanger_->setApply([this](std::span<const std::uint8_t> bytes) {
        applyPreset(bytes, playout_.Effects.FlangerSettings, playout_.Effects.FlangerPreset,
                    pflanger_);
    });
    pecho_->setCurrentRecord([this] { return bytesOf(playout_.Effects.EchoSettings); });
    pecho_->setApply([this](std::span<const std::uint8_t> bytes) {
        applyPreset(bytes, playout_.Effects.EchoSettings, playout_.Effects.EchoPreset, pecho_);
    });
    pg_->setCurrentRecord([this] { return bytesOf(playout_.Effects.GargleSettings); });
    pg_->setApply([this](std::span<const std::uint8_t> bytes) {
        applyPreset(bytes, playout_.Effects.GargleSettings, playout_.Effects.GarglePreset, pg_);
    });
}

// Blocks the signals of every child, so that no change handler can run while the controls are
// being torn down.
TFXFrm::~TFXFrm() {
    // The controls are freed after this dialog's own parts: none may call a handler on the way.
    for (QObject* child : findChildren<QObject*>()) {
        child->blockSignals(true);
    }
}

void TFXFrm::showEvent(QShowEvent* event) {
    // The base class runs first; the controls are then loaded only on a showing the program asked
    // for.
    QDialog::showEvent(event);
    // Restoring a minimised dialog is not a new showing: the controls already agree.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFXFrm::FormShow() {
    // The earlier value is kept, so a call nested inside applyPreset leaves loading_ set when it
    // returns.
    const bool wasLoading = loading_;
    loading_ = true;
    // Copies first: every control moved below rebuilds its whole record from the controls, so
    // the settings must not be read half-way.
    const engine::EffectSettings stored = playout_.Effects;
    setReverbControls(engine::ControlsOf(stored.ReverbSettings));
    SpeedButton11_->setChecked(stored.ReverbOn);
    setFlangerControls(engine::ControlsOf(stored.FlangerSettings));
    SpeedButton2_->setChecked(stored.FlangerOn);
    setEchoControls(engine::ControlsOf(stored.EchoSettings));
    SpeedButton3_->setChecked(stored.EchoOn);
    setGargleControls(engine::ControlsOf(stored.GargleSettings));
    SpeedButton7_->setChecked(stored.GargleOn);
    // Once more for each effect, so that every record is what its controls show even where no
    // control had to move.
    rvgainChange();
    flwetChange();
    ecwetChange();
    l2roomChange();
    // Restored before the names are handled, so a plain showing ends with loading_ cleared.
    loading_ = wasLoading;
    if (wasLoading) {
        return;  // a preset is being loaded: its row names it afterwards
    }
    // On a plain showing, each box re-reads its preset list and shows the name stored in the
    // settings.
    const std::pair<PresetBox*, const std::string*> rows[] = {
        {preverb_, &playout_.Effects.ReverbPreset},
        {pflanger_, &playout_.Effects.FlangerPreset},
        {pecho_, &playout_.Effects.EchoPreset},
        {pg_, &playout_.Effects.GarglePreset}};
    for (const auto& [box, name] : rows) {
        box->relist();
        box->showName(text(*name));
    }
}

// Reads the bars as they stand, in the field order of the engine's control struct; the other three
// readers work the same way.
engine::ReverbControls TFXFrm::reverbControls() const {
    return {rvgain_->value(), rvmix_->value(), rvtime_->value(), rvhf_->value()};
}

engine::FlangerControls TFXFrm::flangerControls() const {
    return {flwet_->value(),    fldepth_->value(), flfeed_->value(),     flfreq_->value(),
            flwf_->itemIndex(), fldelay_->value(), flphase_->itemIndex()};
}

engine::EchoControls TFXFrm::echoControls() const {
    return {ecwet_->value(), ecfeed_->value(), ecleft_->value(), ecright_->value(),
            ecswap_->isChecked()};
}

engine::GargleControls TFXFrm::gargleControls() const {
    return {grate_->value(), gw_->itemIndex()};
}

// A bar runs its handler only when its position really changes (QSlider clamps and compares);
// the radio groups and the check box likewise.
void TFXFrm::setReverbControls(const engine::ReverbControls& c) {
    rvgain_->setValue(c.rvgain);
    rvmix_->setValue(c.rvmix);
    rvtime_->setValue(c.rvtime);
    rvhf_->setValue(c.rvhf);
}

void TFXFrm::setFlangerControls(const engine::FlangerControls& c) {
    flwet_->setValue(c.flwet);
    fldepth_->setValue(c.fldepth);
    flfeed_->setValue(c.flfeed);
    flfreq_->setValue(c.flfreq);
    flwf_->setItemIndex(c.flwf);
    fldelay_->setValue(c.fldelay);
    flphase_->setItemIndex(c.flphase);
}

void TFXFrm::setEchoControls(const engine::EchoControls& c) {
    ecwet_->setValue(c.ecwet);
    ecfeed_->setValue(c.ecfeed);
    ecleft_->setValue(c.ecleft);
    ecright_->setValue(c.ecright);
    setChecked(ecswap_, c.ecswap);
}

void TFXFrm::setGargleControls(const engine::GargleControls& c) {
    grate_->setValue(c.grate);
    gw_->setItemIndex(c.gw);
}

// Worked case: the operator moves the mix bar, and this handler relabels all four bars, builds the
// reverb record from all four, applies it, shows and stores "Default" and emits settingsChanged;
// during a load the last two steps are skipped.
void TFXFrm::rvgainChange() {
    const engine::ReverbControls c = reverbControls();
    const auto labels = engine::ReverbLabels(c);
    lbrvgain_->setText(text(labels[0]));
    lbrvmix_->setText(text(labels[1]));
    lbrvtime_->setText(text(labels[2]));
    lbrvhf_->setText(text(labels[3]));
    playout_.Effects.ReverbSettings = engine::RecordOf(c);
    playout_.ApplyAdditionalEffects();
    if (!loading_) {
        preverb_->showName(text(kDefaultPreset));
        playout_.Effects.ReverbPreset = kDefaultPreset;
    }
    changedByOperator();
}

void TFXFrm::flwetChange() {
    const engine::FlangerControls c = flangerControls();
    const auto labels = engine::FlangerLabels(c);
    Label17_->setText(text(labels[0]));
    Label18_->setText(text(labels[1]));
    Label19_->setText(text(labels[2]));
    Label20_->setText(text(labels[3]));
    Label3_->setText(text(labels[4]));
    // The whole record is replaced, never patched, so it always matches the five bars and two
    // radio groups.
    playout_.Effects.FlangerSettings = engine::RecordOf(c);
    playout_.ApplyAdditionalEffects();
    if (!loading_) {
        pflanger_->showName(text(kDefaultPreset));
        playout_.Effects.FlangerPreset = kDefaultPreset;
    }
    changedByOperator();
}

void TFXFrm::ecwetChange() {
    const engine::EchoControls c = echoControls();
    const auto labels = engine::EchoLabels(c);
    Label25_->setText(text(labels[0]));
    Label26_->setText(text(labels[1]));
    Label27_->setText(text(labels[2]));
    Label28_->setText(text(labels[3]));
    playout_.Effects.EchoSettings = engine::RecordOf(c);
    playout_.ApplyAdditionalEffects();
    if (!loading_) {
        pecho_->showName(text(kDefaultPreset));
        playout_.Effects.EchoPreset = kDefaultPreset;
    }
    changedByOperator();
}

void TFXFrm::l2roomChange() {
    const engine::GargleControls c = gargleControls();
    // Gargle has a single label, built from both its rate and its wave shape.
    Label6_->setText(text(engine::GargleLabel(c)));
    playout_.Effects.GargleSettings = engine::RecordOf(c);
    playout_.ApplyAdditionalEffects();
    if (!loading_) {
        pg_->showName(text(kDefaultPreset));
        playout_.Effects.GarglePreset = kDefaultPreset;
    }
    changedByOperator();
}

// The switches do not touch the preset names: a preset holds parameters, not the switch.
void TFXFrm::SpeedButton11Click(bool down) {
    playout_.Effects.ReverbOn = down;
    playout_.ApplyAdditionalEffects();
    changedByOperator();
}

void TFXFrm::SpeedButton2Click(bool down) {
    playout_.Effects.FlangerOn = down;
    playout_.ApplyAdditionalEffects();
    changedByOperator();
}

void TFXFrm::SpeedButton3Click(bool down) {
    playout_.Effects.EchoOn = down;
    playout_.ApplyAdditionalEffects();
    changedByOperator();
}

void TFXFrm::SpeedButton7Click(bool down) {
    playout_.Effects.GargleOn = down;
    playout_.ApplyAdditionalEffects();
    changedByOperator();
}

template <typename Record>
void TFXFrm::applyPreset(std::span<const std::uint8_t> bytes, Record& record,
                         std::string& presetName, const PresetBox* box) {
    // The record is written first, because FormShow then reads the controls' values from the
    // settings.
    config::applyEffectPreset(bytes, record);
    const bool wasLoading = loading_;
    // Held set across FormShow, so the handlers do not overwrite the name and FormShow returns
    // before re-listing the boxes.
    loading_ = true;
    FormShow();
    loading_ = wasLoading;
    // The row's text is the name just picked; each control moved on the way said "Default".
    presetName = box->name().toStdString();
    // Runs after loading_ is restored, so a whole preset load emits settingsChanged once rather
    // than once per control.
    changedByOperator();
}

// The single point that emits settingsChanged; it is silent while loading_ is set.
void TFXFrm::changedByOperator() {
    if (!loading_) {
        emit settingsChanged();
    }
}

// Returns a value from 0 to n-1, so with n = 3 it returns 0, 1 or 2; n must be at least 1. A draw
// set through setDraw takes precedence over the built-in generator.
int TFXFrm::draw(int n) {
    if (draw_) {
        return draw_(n);
    }
    return std::uniform_int_distribution<int>(0, n - 1)(random_);
}

}  // namespace noctiva::app

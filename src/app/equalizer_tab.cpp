/*
 * Builds the equaliser page and ties each control to the core's effect settings. The constructor
 * lays out the band bars, the preset row, the compressor and panning rows, the meters and the
 * further-effects button. Each slider's handler updates its own label. Unless showing_ is set, it
 * then writes the value through the engine's setters to both the current and the other deck.
 * refresh() sets the controls from the core with showing_ raised, so the handlers only relabel,
 * and then puts back the profile's preset name. A preset is applied by moving the bars, whose band
 * handler does the writing.
 */
#include "app/equalizer_tab.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "app/preset_box.hpp"
#include "config/byte_image.hpp"
#include "engine/effect_settings.hpp"
#include "ui/level_meter.hpp"

namespace noctiva::app {

namespace {

// Under each bar: its centre frequency (the decks' bands are fixed at these).
constexpr std::array<const char*, 10> kBandCaptions = {"80", "170", "310", "600", "1k",
                                                       "3k", "6k",  "12k", "13k", "14.7k"};
// Spoken forms of the captions, in the same band order, used in the bars' accessible names.
constexpr std::array<const char*, 10> kBandSpoken = {"80",   "170",  "310",   "600",   "1000",
                                                     "3000", "6000", "12000", "13000", "14700"};

// A centred label in a 9-pixel font, used for the band values, the frequency captions and the
// meter scale.
QLabel* smallLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(9);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

EqualizerTab::EqualizerTab(automation::Playout& playout, config::PresetStore& presets,
                           base::UserMessages& messages, config::Profile& profile,
                           std::function<void()> moreEffects, QWidget* parent)
    : QWidget(parent), playout_(playout), profile_(profile) {
    setObjectName(QStringLiteral("tsEqualizer"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->addWidget(buildBands());

    eq_preset_ = new PresetBox(presets, config::PresetKind::Equalizer, messages,
                               {"eq_preset", "SpeedButton9", "SpeedButton10"}, this);
    // The combo and the edit field inside it, which a screen reader reaches on its own.
    eq_preset_->combo()->setAccessibleName(QStringLiteral("Пресет эквалайзера"));
    eq_preset_->combo()->lineEdit()->setAccessibleName(QStringLiteral("Пресет эквалайзера"));
    // The preset box takes the byte image of the core's ten gains as the current record, and it
    // hands a chosen preset's bytes to applyPreset.
    eq_preset_->setCurrentRecord([this] { return config::byteImage(playout_.Effects.EqGains); });
    eq_preset_->setApply([this](std::span<const std::uint8_t> bytes) { applyPreset(bytes); });
    // The profile keeps the name shown, whether a preset's or "Default".
    connect(eq_preset_->combo(), &QComboBox::editTextChanged, this,
            [this](const QString& text) { profile_.Equalizer.LastPreset = text.toStdString(); });
    eq_preset_->showName(QString::fromStdString(profile_.Equalizer.LastPreset));
    layout->addWidget(eq_preset_);

    layout->addWidget(buildCompressorAndPanning());
    layout->addWidget(buildMeters(), 0, Qt::AlignHCenter);

    auto* more = new QPushButton(QStringLiteral("Дополнительно..."), this);
    more->setObjectName(QStringLiteral("SpeedButton12"));
    more->setAccessibleName(QStringLiteral("Дополнительные эффекты"));
    // A null callback leaves the button doing nothing.
    connect(more, &QPushButton::clicked, this, [moreEffects = std::move(moreEffects)] {
        if (moreEffects) {
            moreEffects();
        }
    });
    layout->addWidget(more);
    layout->addStretch(1);
}

QWidget* EqualizerTab::buildBands() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    // Column `band` holds, from top to bottom, the value label, the bar and the frequency caption;
    // row 3 below takes the buttons across all ten columns.
    for (int band = 0; band < 10; ++band) {
        const auto b = static_cast<std::size_t>(band);
        leq_[b] = smallLabel(QStringLiteral("0"), box);
        leq_[b]->setObjectName(QStringLiteral("leq%1").arg(band));
        auto* bar = new QSlider(Qt::Vertical, box);
        bar->setObjectName(QStringLiteral("TrackBar%1").arg(band));
        // The bar's position runs -10 (top) to 10 (bottom): up raises the band.
        bar->setRange(-10, 10);
        // With both looks and keys inverted, -10 sits at the top, and the gain is the negated
        // position: a bar at -7 means a gain of 7.
        bar->setInvertedAppearance(true);
        bar->setInvertedControls(true);
        bar->setFixedHeight(109);
        bar->setAccessibleName(QStringLiteral("Полоса %1 Гц").arg(QLatin1String(kBandSpoken[b])));
        // Each bar passes its own index, but the handler still reads all ten bars.
        connect(bar, &QSlider::valueChanged, this, [this, band] { TrackBar0Change(band); });
        TrackBar_[b] = bar;
        grid->addWidget(leq_[b], 0, band);
        grid->addWidget(bar, 1, band, Qt::AlignHCenter);
        grid->addWidget(smallLabel(QString::fromLatin1(kBandCaptions[b]), box), 2, band);
    }

    auto* buttons = new QHBoxLayout;
    auto* on = new QPushButton(QStringLiteral("Эквалайзер"), box);
    on->setObjectName(QStringLiteral("SpeedButton1"));
    on->setAccessibleName(QStringLiteral("Эквалайзер"));
    on->setCheckable(true);
    // The switch starts from the core's state; later toggles go through SpeedButton1Click.
    on->setChecked(playout_.Effects.EqualizerOn);
    connect(on, &QPushButton::toggled, this, &EqualizerTab::SpeedButton1Click);
    SpeedButton1_ = on;
    auto* reset = new QPushButton(QStringLiteral("Reset"), box);
    reset->setObjectName(QStringLiteral("SpeedButton13"));
    reset->setAccessibleName(QStringLiteral("Сбросить эквалайзер"));
    connect(reset, &QPushButton::clicked, this, &EqualizerTab::SpeedButton13Click);
    buttons->addWidget(on);
    buttons->addWidget(reset);
    buttons->addStretch(1);
    grid->addLayout(buttons, 3, 0, 1, 10);
    return box;
}

QWidget* EqualizerTab::buildCompressorAndPanning() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // Builds one labelled slider row and hands the new slider and its value label back through the
    // reference parameters.
    const auto row = [&](int r, const QString& caption, const char* name, int min, int max,
                         const char* labelName, const QString& spoken, QSlider*& bar,
                         QLabel*& label) {
        grid->addWidget(new QLabel(caption, box), r, 0);
        bar = new QSlider(Qt::Horizontal, box);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setRange(min, max);
        bar->setAccessibleName(spoken);
        grid->addWidget(bar, r, 1);
        label = new QLabel(box);
        label->setObjectName(QString::fromLatin1(labelName));
        // The value label is at least as wide as "-60 dB", so the column keeps that width as the
        // text changes.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("-60 dB")));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, r, 2);
    };
    row(0, QStringLiteral("Компрессор"), "Gain", -60, 60, "lbcmgain",
        QStringLiteral("Усиление компрессора"), Gain_, lbcmgain_);
    row(1, QStringLiteral("Панорама"), "tbPanning", -100, 100, "Label13",
        QStringLiteral("Панорама"), tbPanning_, Label13_);
    // Set before valueChanged is connected, so building the row does not write the gain back to
    // the decks.
    Gain_->setValue(static_cast<int>(std::lround(playout_.Effects.CompressorSettings.fGain)));
    lbcmgain_->setText(QStringLiteral("%1 dB").arg(Gain_->value()));
    // Panning is not read from the core: it starts at 0 and reaches the decks only when the slider
    // moves.
    Label13_->setText(QStringLiteral("0"));
    connect(Gain_, &QSlider::valueChanged, this, &EqualizerTab::GainChange);
    connect(tbPanning_, &QSlider::valueChanged, this, &EqualizerTab::tbPanningChange);
    return box;
}

QWidget* EqualizerTab::buildMeters() {
    auto* meters = new QWidget(this);
    auto* grid = new QGridLayout(meters);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    // Both meters are 13 by 109, the same height as the scale between them and as the band bars.
    left_ = new ui::TLevelMeter(13, 109, meters);
    left_->setObjectName(QStringLiteral("_left"));
    left_->setAccessibleName(QStringLiteral("Уровень левого канала"));
    right_ = new ui::TLevelMeter(13, 109, meters);
    right_->setObjectName(QStringLiteral("_right"));
    right_->setAccessibleName(QStringLiteral("Уровень правого канала"));
    auto* scale = new QWidget(meters);
    auto* scaleLayout = new QVBoxLayout(scale);
    scaleLayout->setContentsMargins(0, 0, 0, 0);
    scaleLayout->setSpacing(0);
    for (const char* mark :
         {"- 0 -", "- 1 -", "- 2 -", "- 3 -", "- 5 -", "- 8 -", "- 13 -", "- 30 -"}) {
        scaleLayout->addWidget(smallLabel(QString::fromLatin1(mark), scale));
    }
    scale->setFixedHeight(109);
    grid->addWidget(left_, 0, 0);
    grid->addWidget(scale, 0, 1);
    grid->addWidget(right_, 0, 2);
    return meters;
}

void EqualizerTab::TrackBar0Change(int band) {
    const auto b = static_cast<std::size_t>(band);
    // The bar position is negated into the band gain: position 3 gives -3, and the label shows the
    // engine's text for that gain.
    const std::int32_t gain = -TrackBar_[b]->value();
    leq_[b]->setText(QString::fromStdString(engine::EqualizerBandLabel(gain)));
    // While refresh() sets the bars, only the label follows and nothing goes back to the core.
    if (showing_) {
        return;
    }
    engine::EffectSettings& fx = playout_.Effects;
    // Every bar is copied into EqGains, not just the moved one, so after each change the stored
    // gains match the bars.
    for (std::size_t i = 0; i < TrackBar_.size(); ++i) {
        fx.EqGains[i] = -TrackBar_[i]->value();
    }
    // Reaches both decks (while the switch is down) before the next audio buffer is mixed.
    engine::SetEqualizerBand(fx, band, gain, playout_.CurrentDeck(), playout_.OtherDeck());
    markDefault();
}

void EqualizerTab::SpeedButton1Click(bool down) {
    // Ignored while refresh() sets the button from the core's own state.
    if (!showing_) {
        engine::SetEqualizerSwitch(playout_.Effects, down, playout_.CurrentDeck(),
                                   playout_.OtherDeck());
    }
}

void EqualizerTab::SpeedButton13Click() {
    // Each bar not already at 0 runs the band handler here; ResetEqualizer then flattens both
    // decks whatever the switch says.
    for (QSlider* bar : TrackBar_) {
        bar->setValue(0);
    }
    // Flat on both decks even while the switch is up.
    engine::ResetEqualizer(playout_.Effects, playout_.CurrentDeck(), playout_.OtherDeck());
}

void EqualizerTab::GainChange(int position) {
    lbcmgain_->setText(QStringLiteral("%1 dB").arg(position));
    // The label always follows; the decks follow only when the move is not part of refresh().
    if (!showing_) {
        engine::SetCompressorGain(playout_.Effects, position, playout_.CurrentDeck(),
                                  playout_.OtherDeck());
    }
}

void EqualizerTab::tbPanningChange(int position) {
    Label13_->setText(QString::number(position));
    // No showing_ guard and no core setting here: the position goes straight to both decks.
    playout_.CurrentDeck().SetPan(position);
    playout_.OtherDeck().SetPan(position);
}

void EqualizerTab::applyPreset(std::span<const std::uint8_t> bytes) {
    // The preset bytes are applied over a copy of the current gains. The bars are then set from
    // that copy, and each bar that actually moves writes through TrackBar0Change.
    config::EqGains gains = playout_.Effects.EqGains;
    config::applyEqualizerPreset(bytes, gains);
    for (std::size_t band = 0; band < gains.size(); ++band) {
        // Gains are negated back into bar positions: a gain of +4 puts the bar at -4.
        TrackBar_[band]->setValue(-gains[band]);
    }
}

void EqualizerTab::markDefault() {
    eq_preset_->showName(QStringLiteral("Default"));
}

void EqualizerTab::refresh() {
    // The controls are set from the core, which already holds these values; the preset name the
    // profile remembers is what the combo shows afterwards, not "Default".
    const QString lastPreset = QString::fromStdString(profile_.Equalizer.LastPreset);
    // showing_ stays raised for every setValue below, so the handlers only relabel.
    showing_ = true;
    const engine::EffectSettings& fx = playout_.Effects;
    for (std::size_t band = 0; band < TrackBar_.size(); ++band) {
        TrackBar_[band]->setValue(-fx.EqGains[band]);
        leq_[band]->setText(QString::fromStdString(engine::EqualizerBandLabel(fx.EqGains[band])));
    }
    SpeedButton1_->setChecked(fx.EqualizerOn);
    // The core holds a floating gain, rounded to the nearest slider step: 2.5 shows as 3 and -2.5
    // as -3.
    Gain_->setValue(static_cast<int>(std::lround(fx.CompressorSettings.fGain)));
    lbcmgain_->setText(QStringLiteral("%1 dB").arg(Gain_->value()));
    showing_ = false;
    eq_preset_->showName(lastPreset);
}

}  // namespace noctiva::app

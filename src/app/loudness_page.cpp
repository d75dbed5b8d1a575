/*
 * Builds the loudness settings page: a check box that turns levelling on, a spin box for the
 * target in LUFS, and an explanatory note. load copies the audio context's levelling into the
 * controls, and save writes them back as one Levelling value. Nothing reaches the context between
 * those two calls. The target box is enabled only while the check box is ticked; the toggled
 * connection and load's own call to updateEnabled keep it that way.
 */
#include "app/loudness_page.hpp"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <cmath>

#include "config/profile.hpp"
#include "engine/audio_context.hpp"

namespace noctiva::app {

LoudnessPage::LoudnessPage(engine::AudioContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("LoudnessPage"));
    auto* grid = new QGridLayout(this);

    cbLoudness_ =
        new QCheckBox(QStringLiteral("Воспроизводить все треки с одинаковой громкостью"), this);
    cbLoudness_->setObjectName(QStringLiteral("cbLoudness"));
    cbLoudness_->setAccessibleName(cbLoudness_->text());

    auto* targetLabel = new QLabel(QStringLiteral("Целевая громкость:"), this);
    seLoudnessTarget_ = new QSpinBox(this);
    seLoudnessTarget_->setObjectName(QStringLiteral("seLoudnessTarget"));
    seLoudnessTarget_->setAccessibleName(QStringLiteral("Целевая громкость"));
    seLoudnessTarget_->setRange(config::kMinLoudnessTarget, config::kMaxLoudnessTarget);
    seLoudnessTarget_->setSuffix(QStringLiteral(" LUFS"));
    targetLabel->setBuddy(seLoudnessTarget_);
    // The box's editor is what a screen reader lands on; it is reached only as a child.
    if (auto* editor = seLoudnessTarget_->findChild<QLineEdit*>()) {
        editor->setAccessibleName(seLoudnessTarget_->accessibleName());
    }

    auto* note = new QLabel(
        QStringLiteral("Громкость каждого трека измеряется по EBU R128 при добавлении в список. "
                       "Усиление задаётся при старте трека и не меняется до его конца; пики не "
                       "поднимаются выше −1 dBTP. Трек, громкость которого ещё не измерена, "
                       "звучит без изменений."),
        this);
    note->setWordWrap(true);

    grid->addWidget(cbLoudness_, 0, 0, 1, 2);
    grid->addWidget(targetLabel, 1, 0);
    grid->addWidget(seLoudnessTarget_, 1, 1, Qt::AlignLeft);
    grid->addWidget(note, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    connect(cbLoudness_, &QCheckBox::toggled, this, [this] { updateEnabled(); });
}

void LoudnessPage::load() {
    const engine::Levelling levelling = context_.GetLevelling();
    cbLoudness_->setChecked(levelling.enabled);
    // The context holds the target as a double, but the box shows whole LUFS. std::lround rounds
    // halves away from zero, so -23.5 shows as -24, and QSpinBox clamps a value outside its range
    // to the nearest end.
    seLoudnessTarget_->setValue(static_cast<int>(std::lround(levelling.target)));
    // setChecked emits toggled only when the state changes. Without this call, a load that leaves
    // the box as it was would leave the target's enabled state unsynced.
    updateEnabled();
}

void LoudnessPage::save() {
    context_.SetLevelling(engine::Levelling{cbLoudness_->isChecked(),
                                            static_cast<double>(seLoudnessTarget_->value())});
}

void LoudnessPage::updateEnabled() {
    seLoudnessTarget_->setEnabled(cbLoudness_->isChecked());
}

}  // namespace noctiva::app

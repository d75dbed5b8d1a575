#pragma once

#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <random>
#include <span>
#include <string>

#include "app/preset_box.hpp"
#include "base/user_messages.hpp"
#include "config/presets.hpp"
#include "engine/effect_controls.hpp"

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;

namespace noctiva::automation {
class Playout;
}

namespace noctiva::app {

class RadioGroup;

// The additional effects (reverb, flanger, echo, gargle), one tab each. The dialog keeps no
// settings of its own: every move of a control rebuilds that effect's record in the program-wide
// settings and applies it to both decks at once; showing the dialog loads the controls from those
// settings. Several dialogs may be open on the same settings; each frees itself when closed.
class TFXFrm final : public QDialog {
    Q_OBJECT
  public:
    TFXFrm(automation::Playout& playout, config::PresetStore& presets, base::UserMessages& messages,
           QWidget* parent);
    ~TFXFrm() override;
    TFXFrm(const TFXFrm&) = delete;
    TFXFrm& operator=(const TFXFrm&) = delete;

    // Replaces the random draws of the "Random" buttons (tests use a seeded one).
    void setDraw(engine::Draw draw) { draw_ = std::move(draw); }

    // Sets every control from the program-wide settings and lists the presets. Moving a control
    // here rebuilds its record, so a stored value outside a control's range comes back clamped;
    // the preset names stay as they are.
    void FormShow();

  signals:
    // The operator changed the effect settings here (not while the controls are being loaded).
    void settingsChanged();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // fx_pages.cpp: the four tabs.
    QWidget* buildReverbPage(QTabWidget* tabs);
    QWidget* buildFlangerPage(QTabWidget* tabs);
    QWidget* buildEchoPage(QTabWidget* tabs);
    QWidget* buildGarglePage(QTabWidget* tabs);
    // The names of the controls in the row above a tab's bars: "Вкл", the preset combo with
    // "Save" and "Del", "Random" and (reverb, flanger, echo) "Reset".
    struct EffectRowNames {
        const char* onSwitch;
        PresetBoxNames presets;
        const char* random;
        const char* reset;  // null where the effect has none
    };
    // A tab's page: that row, and under it a grid of caption | bar | value rows from row 1 on.
    struct EffectPage {
        QWidget* page;
        QGridLayout* grid;
        QPushButton* onSwitch;
        PresetBox* presets;
        QPushButton* random;
        QPushButton* reset;  // null where the effect has none
    };
    EffectPage addEffectPage(QTabWidget* tabs, const QString& effect, config::PresetKind kind,
                             const EffectRowNames& names);
    // A bar with its caption and value label on row `row` of the page's grid.
    static QSlider* addBar(QGridLayout* grid, int row, const char* name, const QString& caption,
                           const QString& accessible, int min, int max, int position,
                           QLabel*& value, const char* valueName);
    // A group of radio buttons with `index` chosen.
    static RadioGroup* addRadioGroup(QWidget* page, const char* name, const QString& title,
                                     const QStringList& items, int columns,
                                     const QString& accessible, int index);
    static QPushButton* addSwitch(QHBoxLayout* row, const char* name, const QString& effect);
    static QPushButton* addButton(QHBoxLayout* row, const char* name, const QString& text,
                                  const QString& accessible);
    PresetBox* addPresetBox(QHBoxLayout* row, config::PresetKind kind, const PresetBoxNames& names,
                            const QString& effect);

    // The controls as they stand.
    engine::ReverbControls reverbControls() const;
    engine::FlangerControls flangerControls() const;
    engine::EchoControls echoControls() const;
    engine::GargleControls gargleControls() const;
    // Moves the controls in the order the operator's buttons do; each real move runs the tab's
    // change handler.
    void setReverbControls(const engine::ReverbControls& c);
    void setFlangerControls(const engine::FlangerControls& c);
    void setEchoControls(const engine::EchoControls& c);
    void setGargleControls(const engine::GargleControls& c);

    // Change handlers: labels, the record from the controls, both decks, and "Default" as the
    // preset name unless the controls are being loaded.
    void rvgainChange();
    void flwetChange();
    void ecwetChange();
    void l2roomChange();
    // The "Вкл" switches.
    void SpeedButton11Click(bool down);
    void SpeedButton2Click(bool down);
    void SpeedButton3Click(bool down);
    void SpeedButton7Click(bool down);
    // A preset's record read whole from its file; loads the controls and names the preset.
    template <typename Record>
    void applyPreset(std::span<const std::uint8_t> bytes, Record& record, std::string& presetName,
                     const PresetBox* box);
    void changedByOperator();
    int draw(int n);

    automation::Playout& playout_;
    config::PresetStore& presets_;
    base::UserMessages& messages_;
    engine::Draw draw_;
    std::mt19937 random_;
    // Set while the controls are being set from stored values, so that the change handlers leave
    // the preset names alone.
    bool loading_ = false;

    // Reverb.
    QPushButton* SpeedButton11_ = nullptr;
    PresetBox* preverb_ = nullptr;
    QSlider* rvgain_ = nullptr;
    QSlider* rvmix_ = nullptr;
    QSlider* rvtime_ = nullptr;
    QSlider* rvhf_ = nullptr;
    QLabel* lbrvgain_ = nullptr;
    QLabel* lbrvmix_ = nullptr;
    QLabel* lbrvtime_ = nullptr;
    QLabel* lbrvhf_ = nullptr;
    // Flanger.
    QPushButton* SpeedButton2_ = nullptr;
    PresetBox* pflanger_ = nullptr;
    QSlider* flwet_ = nullptr;
    QSlider* fldepth_ = nullptr;
    QSlider* flfeed_ = nullptr;
    QSlider* flfreq_ = nullptr;
    QSlider* fldelay_ = nullptr;
    RadioGroup* flwf_ = nullptr;
    RadioGroup* flphase_ = nullptr;
    QLabel* Label17_ = nullptr;
    QLabel* Label18_ = nullptr;
    QLabel* Label19_ = nullptr;
    QLabel* Label20_ = nullptr;
    QLabel* Label3_ = nullptr;
    // Echo.
    QPushButton* SpeedButton3_ = nullptr;
    PresetBox* pecho_ = nullptr;
    QSlider* ecwet_ = nullptr;
    QSlider* ecfeed_ = nullptr;
    QSlider* ecleft_ = nullptr;
    QSlider* ecright_ = nullptr;
    QCheckBox* ecswap_ = nullptr;
    QLabel* Label25_ = nullptr;
    QLabel* Label26_ = nullptr;
    QLabel* Label27_ = nullptr;
    QLabel* Label28_ = nullptr;
    // Gargle.
    QPushButton* SpeedButton7_ = nullptr;
    PresetBox* pg_ = nullptr;
    QSlider* grate_ = nullptr;
    RadioGroup* gw_ = nullptr;
    QLabel* Label6_ = nullptr;
};

}  // namespace noctiva::app

#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/user_messages.hpp"
#include "config/presets.hpp"

namespace noctiva::app {

// The names of one preset row's three controls, as tests and screen readers find them.
struct PresetBoxNames {
    const char* combo;  // "eq_preset"
    const char* save;   // "SpeedButton9"
    const char* del;    // "SpeedButton10"
};

// One kind of preset as the operator handles it: an editable combo listing the presets of the
// kind's folder, "Save" and "Del" beside it. A name typed or picked that names an existing preset
// loads it at once; a damaged file is named in a message and the settings stay as they were.
// The owner supplies the record to save and applies a loaded one.
class PresetBox final : public QWidget {
    Q_OBJECT
  public:
    using Record = std::vector<std::uint8_t>;

    PresetBox(config::PresetStore& store, config::PresetKind kind, base::UserMessages& messages,
              const PresetBoxNames& names, QWidget* parent);

    // The record of the settings in force, for "Save".
    void setCurrentRecord(std::function<Record()> current) { current_ = std::move(current); }
    // Applies a whole, checked record of the kind.
    void setApply(std::function<void(std::span<const std::uint8_t>)> apply) {
        apply_ = std::move(apply);
    }

    // The combo's text: the preset last chosen, or "Default" after a manual change.
    QString name() const { return combo_->currentText(); }
    // Shows a name without loading it (a profile's last preset, "Default" after a change).
    void showName(const QString& name);
    // Lists the kind's presets again, keeping the text.
    void relist();

    QComboBox* combo() const { return combo_; }

  private:
    void select(const QString& name);
    void save();
    void remove();

    config::PresetStore& store_;
    config::PresetKind kind_;
    base::UserMessages& messages_;
    std::function<Record()> current_;
    std::function<void(std::span<const std::uint8_t>)> apply_;
    QComboBox* combo_;
    QPushButton* save_;
    QPushButton* del_;
    // Set while the program itself changes the text, which must not load a preset.
    bool quiet_ = false;
};

}  // namespace noctiva::app

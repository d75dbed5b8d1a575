#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>

#include "companions/rotagen/generator.hpp"
#include "companions/vault/store.hpp"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QTreeWidget;

namespace noctiva::companions::rotagen {

class GeneratorPort;

// The generator's window: choose or edit a rotation, the hours and the start, preview the list
// hour by hour with each hour's total, and send it to the player or save it as a file.
class RotagenWindow : public QMainWindow {
    Q_OBJECT

  public:
    // `dataFolder` ends in "/"; the port is opened in `ports` (none: the window works alone).
    RotagenWindow(std::string dataFolder, std::unique_ptr<GeneratorPort> port,
                  QWidget* parent = nullptr);
    ~RotagenWindow() override;

    // Loads the library from a database or listing; the window shows what it holds or why not.
    void openLibrary(const std::string& location);
    void setLibrary(std::vector<vault::TrackRecord> tracks, const QString& description);

    void reloadRotations();
    // Makes a new rotation from the sample under `name` and chooses it; false (and the reason
    // shown) for an empty name, one with "/", or one already taken.
    bool createRotation(const QString& name);
    // Generates with the chosen rotation and settings; false (and the reason shown) on a fault.
    bool generate();
    // Hands the list to the player; false (and the reason shown) when it could not.
    bool sendToPlayer();
    bool saveAs(const QString& path);

    const GeneratedList& list() const { return list_; }
    GeneratorPort* port() const { return port_.get(); }

  private:
    void buildWidgets();
    void showList();
    void showStatus(const QString& text, bool fault);
    void editRotation();
    void askNewRotation();
    void askSavePath();

    std::string dataFolder_;
    std::unique_ptr<GeneratorPort> port_;
    std::vector<vault::TrackRecord> library_;
    GeneratedList list_;
    std::int64_t listStartOfDayMs_ = 0;
    std::int64_t listHourMs_ = 0;

    QComboBox* rotation_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* new_ = nullptr;
    QSpinBox* hours_ = nullptr;
    QTimeEdit* start_ = nullptr;
    QSpinBox* seed_ = nullptr;
    QPushButton* generate_ = nullptr;
    QTreeWidget* preview_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* save_ = nullptr;
    QLabel* library_label_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace noctiva::companions::rotagen

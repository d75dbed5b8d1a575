#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "config/jingle_list_file.hpp"

class QFileDialog;
class QPushButton;
class QTableWidget;

namespace noctiva::base {
class UserMessages;
}

namespace noctiva::automation {
class Playout;
}

namespace noctiva::app {

// "Список джинглов": assigns files to the nine jingle slots, and loads and saves the nine
// assignments as a ".lst" list. Loading and saving change only the rows shown here; the slots
// change on "ОК" alone.
class TfrmJinList final : public QDialog {
    Q_OBJECT
  public:
    // Runs a prepared file dialog and returns the chosen file, empty when cancelled. The
    // program shows the dialog; tests answer in its place.
    using FileChooser = std::function<QString(QFileDialog&)>;

    // `slotsSet` runs after "ОК" has set the slots (the main window renames its menu items).
    TfrmJinList(automation::Playout& playout, std::string dataFolder, base::UserMessages& messages,
                std::function<void()> slotsSet, QWidget* parent);

    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // The nine rows' paths, row 1 first.
    config::JingleList rows() const;

  private:
    void FormShow();
    void setRow(int row, const std::string& path);
    void updateButtons();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    int selectedRow() const;
    QString listFolder() const;

    automation::Playout& playout_;
    std::string dataFolder_;
    base::UserMessages& messages_;
    std::function<void()> slotsSet_;
    FileChooser chooseFile_;
    QTableWidget* ListView1_ = nullptr;
    QPushButton* Button1_ = nullptr;
    QPushButton* Button2_ = nullptr;
    QPushButton* Button3_ = nullptr;
};

}  // namespace noctiva::app

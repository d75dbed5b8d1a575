#pragma once

#include <QAction>
#include <QFont>
#include <QPlainTextEdit>
#include <QWidget>
#include <string>
#include <vector>

#include "app/message_boxes.hpp"

namespace noctiva::ui {
class TWsPosSave;
}

namespace noctiva::app {

// "Notes": a small tool window that stays on top and shows the notes (description) of a track,
// kept as one text file per audio file. Selecting another track stores what was typed for the
// previous one and shows the new one's notes; the window remembers its place.
class TNotesFrm final : public QWidget {
    Q_OBJECT
  public:
    // `owner` is the main window (the notes window stays with it); `organisation` names the
    // settings that keep the window's place.
    TNotesFrm(Boxes& boxes, QWidget* owner, const QString& organisation);
    ~TNotesFrm() override;
    TNotesFrm(const TNotesFrm&) = delete;
    TNotesFrm& operator=(const TNotesFrm&) = delete;

    // Puts the window at the owner's top right, just below its caption.
    void placeBeside(const QWidget& owner);

    // Shows the notes of another file. With automatic reading off nothing happens at all.
    // Otherwise what was typed for the notes shown is stored first (an emptied memo removes
    // their file); if that fails the operator is told and the memo stays as it is. Then the new
    // notes are loaded and the window shown, or, when the file has none, the memo is cleared and
    // the window left as it is. Loading the notes already shown keeps the memo untouched.
    void LoadNotes(const std::string& path);
    // Stores what was typed for the notes shown (the program closing, the profile saved).
    // False when the store failed (the operator has been told).
    bool writeBack();
    // "Блокнот... (T)" and the T key.
    void toggle();

    const std::string& notesPath() const { return notesPath_; }
    // "Не читать описания автоматически".
    bool noAutoRead() const;
    void setNoAutoRead(bool on);
    QFont memoFont() const;
    void setMemoFont(const QFont& font);
    QPlainTextEdit* memo() const { return memo_; }
    ui::TWsPosSave* posSave() const { return posSave_; }

    void setVisible(bool visible) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void N1Click();
    std::vector<std::string> memoLines() const;

    Boxes& boxes_;
    QPlainTextEdit* memo_;
    QAction* fontItem_;
    QAction* noAutoReadItem_;
    ui::TWsPosSave* posSave_;
    std::string notesPath_;
    bool placedOnScreen_ = false;
};

}  // namespace noctiva::app

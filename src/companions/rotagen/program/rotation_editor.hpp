#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QLabel;

namespace noctiva::companions::rotagen {

// Edits one rules file as text. "Сохранить" checks the rules first: a file with a fault is
// neither saved nor closed, and the fault's line is selected and named.
class RotationEditor : public QDialog {
    Q_OBJECT

  public:
    RotationEditor(const QString& path, const QString& text, QWidget* parent = nullptr);

    QString text() const;

  private:
    void save();

    QString path_;
    QPlainTextEdit* edit_ = nullptr;
    QLabel* error_ = nullptr;
};

}  // namespace noctiva::companions::rotagen

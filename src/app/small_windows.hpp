#pragma once

#include <QDialog>
#include <QStringList>

namespace noctiva::app {

// "О программе...": the program's name, its version and the maker's links.
class Taboutfrm final : public QDialog {
    Q_OBJECT
  public:
    explicit Taboutfrm(QWidget* parent);
};

// "Горячие клавиши": the keys of the main window, read-only.
class TfrmHK final : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmHK(QWidget* parent);
    // The lines the window shows, in order.
    static QStringList lines();
};

}  // namespace noctiva::app

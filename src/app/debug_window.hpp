#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

#include "automation/playout_types.hpp"

namespace noctiva::app {

// The debug window (Ctrl+D): the state of the cross-fade machinery, rewritten every 100 ms
// whether it is shown or not. It takes no input.
class TDbgFrm final : public QWidget {
    Q_OBJECT
  public:
    using Source = std::function<automation::DebugValues()>;
    TDbgFrm(Source source, QWidget* parent);

    // One refresh, as the timer does it.
    void refresh();

  private:
    QLabel* addRow(const char* caption, int row);

    Source source_;
    QTimer timer_;
    QLabel* fadeType_;
    QLabel* now_;
    QLabel* fadeOutTime_;
    QLabel* mixTime_;
    QLabel* fadeObj_;
    QCheckBox* mixFlag_;
    QLabel* timerId_;
    QLabel* isFading_;
    QLabel* timeWorking_;
    QLabel* aFileName_;
    QLabel* bFileName_;
};

}  // namespace noctiva::app

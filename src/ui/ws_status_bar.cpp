#include "ui/ws_status_bar.hpp"

#include <QHBoxLayout>

namespace noctiva::ui {

TWsStatusBar::TWsStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    // The hint of the control under the mouse goes to the first panel; the panels themselves are
    // permanent widgets, which a message never hides.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (!panels_.empty()) {
            setPanelText(0, text);
        }
    });
}

int TWsStatusBar::addPanel(int width, const QString& text) {
    auto* frame = new QFrame(this);  // NOLINT(cppcoreguidelines-owning-memory): owned by the bar
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    auto* layout = new QHBoxLayout(frame);  // NOLINT(cppcoreguidelines-owning-memory)
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    auto* label = new QLabel(text, frame);  // NOLINT(cppcoreguidelines-owning-memory)
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(text);
    layout->addWidget(label, 1);

    // Only the last panel stretches: the one before it gets its fixed width back.
    if (!panels_.empty()) {
        Panel& previous = panels_.back();
        removeWidget(previous.frame);
        addPermanentWidget(previous.frame, 0);
        previous.frame->setFixedWidth(previous.frame->property("panelWidth").toInt());
        previous.frame->show();
    }
    frame->setProperty("panelWidth", width);
    frame->setMinimumWidth(width);
    addPermanentWidget(frame, 1);
    panels_.push_back({frame, label});
    return static_cast<int>(panels_.size()) - 1;
}

void TWsStatusBar::setPanelText(int panel, const QString& text) {
    if (QLabel* label = panelLabel(panel)) {
        label->setText(text);
        label->setAccessibleName(text);
    }
}

QString TWsStatusBar::panelText(int panel) const {
    const QLabel* label = panelLabel(panel);
    return label != nullptr ? label->text() : QString();
}

QLabel* TWsStatusBar::panelLabel(int panel) const {
    if (panel < 0 || panel >= panelCount()) {
        return nullptr;
    }
    return panels_[static_cast<std::size_t>(panel)].label;
}

void TWsStatusBar::hostInPanel(int panel, QWidget* widget) {
    if (panel < 0 || panel >= panelCount() || widget == nullptr) {
        return;
    }
    const bool hidden = widget->isHidden();
    QWidget* frame = panels_[static_cast<std::size_t>(panel)].frame;
    frame->layout()->addWidget(widget);
    widget->setHidden(hidden);
}

}  // namespace noctiva::ui

/*
 * Shows the cross-fade state in a small tool window that takes neither input nor focus. The
 * constructor builds a two-column grid of caption and value labels through addRow, plus a check
 * box and two wrapping file-name labels, and starts a 100 ms timer; each tick calls refresh, which
 * pulls one DebugValues snapshot from the given source and writes every field as text.
 */
#include "app/debug_window.hpp"

#include <QGridLayout>
#include <algorithm>

namespace noctiva::app {

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// A path has no spaces to wrap at; a zero-width space after each separator lets the narrow
// window break it between folders instead of pushing its captions off the edge.
QString wrappablePath(const std::string& path) {
    QString shown = text(path);
    shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    return shown;
}

}  // namespace

TDbgFrm::TDbgFrm(Source source, QWidget* parent)
    : QWidget(parent, Qt::Tool), source_(std::move(source)) {
    setObjectName(QStringLiteral("DbgFrm"));
    setWindowTitle(QStringLiteral("Debug window"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(2);
    // The window never shrinks below what its captions need, whatever the desktop's font.
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    QFont small = font();
    // One point below the desktop font, never under 7 points: 9 becomes 8, 7.5 becomes 7.
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1.0));
    setFont(small);
    fadeType_ = addRow("Fade type:", 0);
    now_ = addRow("Now:", 1);
    fadeOutTime_ = addRow("FadeOut time:", 2);
    mixTime_ = addRow("Mix time:", 3);
    fadeObj_ = addRow("FadeObj:", 4);
    mixFlag_ = new QCheckBox(QStringLiteral("MixFlag"), this);
    mixFlag_->setObjectName(QStringLiteral("MixFlag"));
    grid->addWidget(mixFlag_, 5, 0, 1, 2);
    timerId_ = addRow("TimerID:", 6);
    isFading_ = addRow("IsFading:", 7);
    timeWorking_ = addRow("Time working:", 8);
    aFileName_ = new QLabel(this);
    bFileName_ = new QLabel(this);
    aFileName_->setObjectName(QStringLiteral("AFileName"));
    bFileName_->setObjectName(QStringLiteral("BFileName"));
    for (QLabel* l : {aFileName_, bFileName_}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    }
    grid->addWidget(aFileName_, 9, 0, 1, 2);
    grid->addWidget(bFileName_, 10, 0, 1, 2);
    // The last row takes any spare height, keeping the value rows packed at the top.
    grid->setRowStretch(10, 1);
    // A window that only shows: it never takes the keys meant for the player.
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(144, 268);
    setMinimumSize(144, 268);

    connect(&timer_, &QTimer::timeout, this, &TDbgFrm::refresh);
    // The timer starts here, so source_ is called every 100 ms from construction on and must be
    // usable from then.
    timer_.start(100);
}

QLabel* TDbgFrm::addRow(const char* caption, int row) {
    // layout() is the grid made in the constructor, so addRow must only run after it exists.
    auto* grid = static_cast<QGridLayout*>(layout());
    auto* name = new QLabel(QString::fromUtf8(caption), this);
    auto* value = new QLabel(this);
    QString id = QString::fromUtf8(caption);
    // The object name is the caption without colons and spaces: "FadeOut time:" gives
    // "FadeOuttime".
    id.remove(QLatin1Char(':')).remove(QLatin1Char(' '));
    value->setObjectName(id);
    value->setAccessibleName(name->text());
    grid->addWidget(name, row, 0);
    grid->addWidget(value, row, 1);
    return value;
}

void TDbgFrm::refresh() {
    const automation::DebugValues d = source_();
    fadeType_->setText(QString::number(d.FadeType));
    now_->setText(text(d.Now));
    fadeOutTime_->setText(text(d.FadeOutTime));
    mixTime_->setText(text(d.MixTime));
    fadeObj_->setText(text(d.FadeObj));
    mixFlag_->setChecked(d.MixFlag);
    timerId_->setText(QString::number(d.TimerID));
    // The flag is shown as 1 or 0 rather than as a word.
    isFading_->setText(d.IsFading ? QStringLiteral("1") : QStringLiteral("0"));
    timeWorking_->setText(text(d.TimeWorking));
    aFileName_->setText(wrappablePath(d.AFileName));
    bFileName_->setText(wrappablePath(d.BFileName));
}

}  // namespace noctiva::app

/*
 * Gives a Qt menu bar and its pop-up menus a flat look through a proxy style: white panels with a
 * button-coloured gutter for icons and check marks, and selected items filled and framed in two
 * fixed colours. TMainMenuXP owns one MenuXPStyle and sets it on itself and, through action
 * events, on every menu reached from its actions and their submenus. It also filters the styled
 * menus' action events so menus added later get the style too. On destruction it takes the style
 * off every menu still alive before the style itself goes.
 */
#include "ui/main_menu_xp.hpp"

#include <QActionEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

namespace noctiva::ui {

namespace {

const QColor kSelectedFrame(0, 0, 128);
const QColor kSelectedFill(182, 189, 210);
constexpr int kGutter = 20;       // the grey strip holding icons and check marks
constexpr int kTextLeft = 25;     // where a pop-up item's text starts
constexpr int kCaptionShift = 4;  // the caption stands this far right of the text position
constexpr int kGlyph = 16;
constexpr int kShortcutRight = 10;
constexpr int kExtraWidth = 10;

// A one-pixel frame: the whole rect in the frame colour, then the fill inset by one pixel on each
// side.
void paintSelection(QPainter* painter, const QRect& rect) {
    painter->fillRect(rect, kSelectedFrame);
    painter->fillRect(rect.adjusted(1, 1, -1, -1), kSelectedFill);
}

}  // namespace

// The disabled look: each pixel becomes a grey from its channel average plus 70, so dark parts
// turn light, with averages above 160 flattened to 230; alpha is kept. Black becomes 70, an
// average of 128 becomes 198, white becomes 230.
QImage greyedMenuImage(const QImage& image) {
    // ARGB32 lets each scan line be read and written as QRgb values.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            const int average = (qRed(p) + qGreen(p) + qBlue(p)) / 3;
            const int grey = average > 160 ? 230 : average + 70;
            line[x] = qRgba(grey, grey, grey, qAlpha(p));
        }
    }
    return out;
}

MenuXPStyle::MenuXPStyle() = default;

void MenuXPStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    // The panel is white with the gutter in the button colour, one pixel wider than the strip each
    // item paints.
    if (element == PE_PanelMenu) {
        painter->fillRect(option->rect, Qt::white);
        painter->fillRect(
            QRect(option->rect.left(), option->rect.top(), kGutter + 1, option->rect.height()),
            option->palette.button());
        return;
    }
    if (element == PE_FrameMenu) {
        painter->setPen(option->palette.color(QPalette::Dark));
        // Shrunk by one pixel so the outline's right and bottom lines fall inside the rect; this
        // is the one-pixel border PM_MenuPanelWidth reserves.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void MenuXPStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Anything that is not a menu or menu-bar item, or carries no menu-item option, is drawn by
    // the base style.
    if (item == nullptr || (element != CE_MenuItem && element != CE_MenuBarItem)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRect rect = item->rect;
    const bool enabled = (item->state & State_Enabled) != 0;
    const bool selected = (item->state & State_Selected) != 0;
    const QColor textColour =
        enabled ? QColor(Qt::black) : item->palette.color(QPalette::Disabled, QPalette::WindowText);
    const int alignment = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    // Each branch below ends with restore, so the painter leaves as it came.
    painter->save();
    painter->setFont(item->font);

    if (element == CE_MenuBarItem) {
        if (selected || (item->state & State_Sunken) != 0) {
            paintSelection(painter, rect);
        } else {
            painter->fillRect(rect, item->palette.button());
        }
        painter->setPen(textColour);
        painter->drawText(rect.adjusted(2 + kCaptionShift, 1, 0, 0), alignment | Qt::AlignLeft,
                          item->text);
        painter->restore();
        return;
    }

    // A pop-up item.
    painter->fillRect(rect, Qt::white);
    painter->fillRect(QRect(rect.left(), rect.top(), kGutter, rect.height()),
                      item->palette.button());
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        const int y = rect.top() + 4;
        const int x = rect.left() + kTextLeft - 5;
        painter->setPen(item->palette.color(QPalette::Mid));
        painter->drawLine(x, y, rect.right(), y);
        painter->setPen(item->palette.color(QPalette::Light));
        painter->drawLine(x, y + 1, rect.right(), y + 1);
        painter->restore();
        return;
    }
    if (selected) {
        paintSelection(painter, rect);
    }

    // A 16 × 16 box centred vertically in the gutter, one pixel further left when selected.
    const QRect glyph(rect.left() + (selected ? 1 : 2), rect.top() + (rect.height() - kGlyph) / 2,
                      kGlyph, kGlyph);
    // A checked item shows the mark instead of its icon; the text colour is set for all three
    // roles the base style may draw the mark with.
    if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
        QStyleOptionMenuItem check = *item;
        check.rect = glyph;
        check.state = (item->state & State_Enabled) | State_On;
        check.palette.setColor(QPalette::Text, textColour);
        check.palette.setColor(QPalette::WindowText, textColour);
        check.palette.setColor(QPalette::ButtonText, textColour);
        QProxyStyle::drawPrimitive(PE_IndicatorMenuCheckMark, &check, painter, widget);
    } else if (!item->icon.isNull()) {
        // Scaled so the icon fills the box whatever size pixmap returned.
        QImage image = item->icon.pixmap(kGlyph, kGlyph)
                           .toImage()
                           .scaled(kGlyph, kGlyph, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!enabled) {
            image = greyedMenuImage(image);
        }
        painter->drawImage(glyph, image);
    }

    // The shortcut follows a tab in the item text; it is split off and drawn right-aligned in the
    // same text rectangle.
    QString text = item->text;
    QString shortcut;
    const qsizetype tab = text.indexOf('\t');
    if (tab >= 0) {
        shortcut = text.mid(tab + 1);
        text = text.left(tab);
    }
    painter->setPen(textColour);
    const QRect textRect = rect.adjusted(kTextLeft + kCaptionShift, 1, -kShortcutRight, 0);
    painter->drawText(textRect, alignment | Qt::AlignLeft, text);
    if (!shortcut.isEmpty()) {
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine,
                          shortcut);
    }
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        QStyleOption arrow = *item;
        // An 8 × 8 arrow, 12 pixels in from the right edge and centred vertically.
        arrow.rect = QRect(rect.right() - 12, rect.top() + (rect.height() - 8) / 2, 8, 8);
        arrow.palette.setColor(QPalette::ButtonText, textColour);
        QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    painter->restore();
}

QSize MenuXPStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                    const QSize& size, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type == CT_MenuItem && item != nullptr) {
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            return {size.width(), 9};
        }
        // Text position, caption shift, shortcut margin, room for a submenu arrow, and the 10
        // pixels every item is widened by.
        const int width =
            kTextLeft + kCaptionShift + size.width() + kShortcutRight + 16 + kExtraWidth;
        // E.g. a 100 × 14 content gives 25 + 4 + 100 + 10 + 16 + 10 = 165 wide and max(20, 20) =
        // 20 high.
        return {width, std::max(20, size.height() + 6)};
    }
    if (type == CT_MenuBarItem && item != nullptr) {
        const QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
        // The menu-bar caption is drawn kCaptionShift further right, so the item is widened by the
        // same amount.
        return {base.width() + kCaptionShift, base.height()};
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

// A one-pixel panel border, drawn by PE_FrameMenu; no side margin, so items and the gutter reach
// the frame; one pixel above and below.
int MenuXPStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
    switch (metric) {
        case PM_MenuPanelWidth:
            return 1;
        case PM_MenuHMargin:
            return 0;
        case PM_MenuVMargin:
            return 1;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

TMainMenuXP::TMainMenuXP(QWidget* parent)
    : QMenuBar(parent), style_(std::make_unique<MenuXPStyle>()) {
    setStyle(style_.get());
    // Keeps the bar inside the window, where this style draws it, rather than in a platform's
    // global menu bar.
    setNativeMenuBar(false);
}

TMainMenuXP::~TMainMenuXP() {
    // The menus may outlive the bar for a moment; none may keep the style that goes with it.
    for (const QPointer<QMenu>& menu : styled_) {
        if (menu) {
            menu->removeEventFilter(this);
            menu->setStyle(nullptr);
        }
    }
    // The bar's own style pointer is cleared too, before style_ is destroyed with the members
    // after this body.
    setStyle(nullptr);
}

// A menu that already has the style is skipped, which also ends the walk through submenus when one
// is reached twice. Otherwise it is styled, watched for new actions and kept as a QPointer, so the
// destructor can tell whether it still exists.
void TMainMenuXP::applyTo(QMenu* menu) {
    if (menu == nullptr || menu->style() == style_.get()) {
        return;
    }
    menu->setStyle(style_.get());
    menu->installEventFilter(this);
    styled_.emplace_back(menu);
    for (QAction* action : menu->actions()) {
        styleMenusOf(action);
    }
}

void TMainMenuXP::styleMenusOf(QAction* action) {
    if (action != nullptr) {
        // Actions without a menu give null, which applyTo ignores.
        applyTo(action->menu<QMenu*>());
    }
}

void TMainMenuXP::actionEvent(QActionEvent* event) {
    QMenuBar::actionEvent(event);
    // ActionChanged is included because an action may get its menu after it was added.
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged) {
        styleMenusOf(event->action());
    }
}

// Action events of the styled menus: an added or changed action has its submenu styled, and the
// event is then passed on to QMenuBar's own filter.
bool TMainMenuXP::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged) {
        styleMenusOf(static_cast<QActionEvent*>(event)->action());
    }
    return QMenuBar::eventFilter(watched, event);
}

}  // namespace noctiva::ui

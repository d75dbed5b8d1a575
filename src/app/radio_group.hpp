#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace noctiva::app {

// A titled group of radio buttons laid out in columns, chosen by item index. Setting the index
// from code announces a change only when the index really changes, as a click does.
class RadioGroup final : public QGroupBox {
    Q_OBJECT
  public:
    RadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent);

    // The checked item, -1 for none.
    int itemIndex() const;
    // Checks `index`; an index outside the items is held at the nearest item.
    void setItemIndex(int index);
    int count() const { return static_cast<int>(items_); }

  signals:
    void itemIndexChanged(int index);

  private:
    QButtonGroup* group_;
    qsizetype items_;
};

}  // namespace noctiva::app

#include "app/equalizer_tab.hpp"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "automation/playout.hpp"
#include "engine/effect_settings.hpp"
#include "ui/level_meter.hpp"

namespace noctiva::app {

QWidget* equalizerTab(QTabWidget* tabs, automation::Playout& playout, SideTabs& out,
                      TabRefreshers& refreshers) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsEqualizer"));
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(2);
    static constexpr const char* kBands[] = {"80", "170", "310", "600", "1k",
                                             "3k", "6k",  "12k", "14k", "16k"};
    auto bars = std::make_shared<std::vector<QSlider*>>();
    for (int band = 0; band < 10; ++band) {
        auto* value = new QLabel(QStringLiteral("0"), page);
        value->setAlignment(Qt::AlignCenter);
        auto* bar = new QSlider(Qt::Vertical, page);
        bar->setObjectName(QStringLiteral("eq%1").arg(band));
        bar->setRange(-10, 10);
        bar->setFixedHeight(109);
        bar->setAccessibleName(QStringLiteral("Полоса %1 Гц").arg(QLatin1String(kBands[band])));
        auto* name = new QLabel(QString::fromLatin1(kBands[band]), page);
        name->setAlignment(Qt::AlignCenter);
        grid->addWidget(value, 0, band);
        grid->addWidget(bar, 1, band, Qt::AlignHCenter);
        grid->addWidget(name, 2, band);
        QObject::connect(bar, &QSlider::valueChanged, page, [&playout, band, value](int gain) {
            value->setText(QString::fromStdString(engine::EqualizerBandLabel(gain)));
            if (playout.Effects.EqGains[static_cast<std::size_t>(band)] != gain) {
                engine::SetEqualizerBand(playout.Effects, band, gain, playout.CurrentDeck(),
                                         playout.OtherDeck());
            }
        });
        bars->push_back(bar);
    }
    auto* eqOn = new QCheckBox(QStringLiteral("Эквалайзер"), page);
    eqOn->setObjectName(QStringLiteral("btEqOn"));
    QObject::connect(eqOn, &QCheckBox::toggled, page, [&playout](bool on) {
        if (playout.Effects.EqualizerOn != on) {
            engine::SetEqualizerSwitch(playout.Effects, on, playout.CurrentDeck(),
                                       playout.OtherDeck());
        }
    });
    grid->addWidget(eqOn, 3, 0, 1, 5);

    auto* meters = new QWidget(page);
    auto* meterGrid = new QGridLayout(meters);
    meterGrid->setContentsMargins(0, 0, 0, 0);
    meterGrid->setSpacing(1);
    out.left = new ui::TLevelMeter(13, 109, meters);
    out.left->setObjectName(QStringLiteral("_left"));
    out.left->setAccessibleName(QStringLiteral("Уровень левого канала"));
    out.right = new ui::TLevelMeter(13, 109, meters);
    out.right->setObjectName(QStringLiteral("_right"));
    out.right->setAccessibleName(QStringLiteral("Уровень правого канала"));
    auto* scale = new QWidget(meters);
    auto* scaleLayout = new QVBoxLayout(scale);
    scaleLayout->setContentsMargins(0, 0, 0, 0);
    scaleLayout->setSpacing(0);
    for (const char* mark :
         {"- 0 -", "- 1 -", "- 2 -", "- 3 -", "- 5 -", "- 8 -", "- 13 -", "- 30 -"}) {
        auto* l = new QLabel(QString::fromLatin1(mark), scale);
        QFont f = l->font();
        f.setPixelSize(9);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
        scaleLayout->addWidget(l);
    }
    scale->setFixedHeight(109);
    meterGrid->addWidget(out.left, 0, 0);
    meterGrid->addWidget(scale, 0, 1);
    meterGrid->addWidget(out.right, 0, 2);
    grid->addWidget(meters, 4, 0, 1, 10, Qt::AlignHCenter);
    grid->setRowStretch(5, 1);

    refreshers.emplace_back([&playout, bars, eqOn] {
        for (std::size_t band = 0; band < bars->size(); ++band) {
            (*bars)[band]->setValue(playout.Effects.EqGains[band]);
        }
        eqOn->setChecked(playout.Effects.EqualizerOn);
    });
    return page;
}

}  // namespace noctiva::app

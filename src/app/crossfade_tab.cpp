#include "app/crossfade_tab.hpp"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "automation/playout.hpp"

namespace noctiva::app {

QWidget* crossfadeTab(QTabWidget* tabs, automation::Playout& playout, TabRefreshers& refreshers) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsCrossfade"));
    auto* layout = new QVBoxLayout(page);
    struct Controls {
        QCheckBox* mixOn;
        QDoubleSpinBox* mix;
        QCheckBox* fadeOn;
        QDoubleSpinBox* fade;
    };
    auto controls = std::make_shared<std::vector<Controls>>();
    auto updating = std::make_shared<bool>(false);
    const auto store = [&playout, controls, updating] {
        if (*updating) {
            return;
        }
        config::CrossfadeSettings s{};
        config::MixTableEntry* entries[] = {&s.Music, &s.Advert, &s.Jingle};
        for (std::size_t i = 0; i < 3; ++i) {
            const Controls& c = (*controls)[i];
            config::MixTableEntry& e = *entries[i];
            e.Mix = static_cast<float>(c.mix->value());
            e.Fade = static_cast<float>(c.fade->value());
            e.MixOn = c.mixOn->isChecked() && e.Mix > 0 ? 1 : 0;
            e.FadeOn = c.fadeOn->isChecked() && e.Fade > 0 ? 1 : 0;
        }
        playout.SetCrossfade(s);
    };
    const char* groups[] = {" Музыка ", " Реклама ", " Джингл"};
    const char* names[] = {"Music", "Advert", "Jingle"};
    for (int i = 0; i < 3; ++i) {
        auto* box = new QGroupBox(QString::fromUtf8(groups[i]), page);
        box->setObjectName(QStringLiteral("gb%1").arg(QLatin1String(names[i])));
        auto* grid = new QGridLayout(box);
        Controls c{};
        c.mixOn = new QCheckBox(QStringLiteral("Точка микширования"), box);
        c.fadeOn = new QCheckBox(QStringLiteral("Точка автозатухания"), box);
        c.mix = new QDoubleSpinBox(box);
        c.fade = new QDoubleSpinBox(box);
        for (QDoubleSpinBox* spin : {c.mix, c.fade}) {
            spin->setRange(0.0, 10.0);
            spin->setSingleStep(0.1);
            spin->setDecimals(1);
            QObject::connect(spin, &QDoubleSpinBox::valueChanged, page, store);
        }
        c.mix->setObjectName(QStringLiteral("seMix%1").arg(QLatin1String(names[i])));
        c.fade->setObjectName(QStringLiteral("seFade%1").arg(QLatin1String(names[i])));
        c.mix->setAccessibleName(c.mixOn->text().trimmed() + box->title());
        c.fade->setAccessibleName(c.fadeOn->text().trimmed() + box->title());
        for (QCheckBox* check : {c.mixOn, c.fadeOn}) {
            QObject::connect(check, &QCheckBox::toggled, page, store);
        }
        grid->addWidget(c.mixOn, 0, 0);
        grid->addWidget(c.mix, 0, 1);
        grid->addWidget(c.fadeOn, 1, 0);
        grid->addWidget(c.fade, 1, 1);
        layout->addWidget(box);
        controls->push_back(c);
    }
    layout->addStretch(1);
    refreshers.emplace_back([&playout, controls, updating] {
        *updating = true;
        for (std::size_t i = 0; i < 3; ++i) {
            const config::MixTableEntry& e = playout.MixTable().entries[i + 1];
            const Controls& c = (*controls)[i];
            c.mix->setValue(static_cast<double>(e.Mix));
            c.fade->setValue(static_cast<double>(e.Fade));
            c.mixOn->setChecked(e.MixOn != 0);
            c.fadeOn->setChecked(e.FadeOn != 0);
        }
        *updating = false;
    });
    return page;
}

}  // namespace noctiva::app

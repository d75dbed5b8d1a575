/*
 * Builds the side panel by adding seven pages, in a fixed order, to the given tab widget. Each tab
 * shows a resource icon with its hint as the tooltip. The equaliser and cross-fade tabs are built
 * here so that their refresh methods can be collected. The schedule tab is handed the same
 * collection. The returned refresh runs every collected refresher in the order it was added, and
 * the level meters come from the equaliser tab.
 */
#include "app/side_tabs.hpp"

#include <QIcon>
#include <QTabBar>
#include <QTabWidget>
#include <memory>

#include "app/crossfade_tab.hpp"
#include "app/equalizer_tab.hpp"
#include "app/explorer_tab.hpp"
#include "app/plugins_tab.hpp"
#include "app/quick_search_tab.hpp"
#include "app/schedule_tab.hpp"
#include "app/tag_editor_tab.hpp"

namespace noctiva::app {

namespace {

void addTab(QTabWidget* tabs, QWidget* page, const char* icon, const QString& hint,
            const QString& spoken) {
    // The tab has an icon but no text, for example ":/icons/tab_search.svg".
    const int index =
        tabs->addTab(page, QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))), {});
    tabs->setTabToolTip(index, hint);
    // Tabs with an empty hint get no tooltip but are still spoken by `spoken`.
    tabs->tabBar()->setAccessibleTabName(index, hint.isEmpty() ? spoken : hint);
    page->setAccessibleName(hint.isEmpty() ? spoken : hint);
}

}  // namespace

SideTabs buildSideTabs(QTabWidget* tabs, automation::Playout& playout, SoundTabsInput sound,
                       ExplorerHooks explorer,
                       const std::function<QWidget*(QWidget*)>& makeResults) {
    SideTabs out;
    // The collection is shared so that it outlives this call, for as long as the returned refresh
    // function holds it.
    auto refreshers = std::make_shared<TabRefreshers>();
    addTab(tabs, explorerTab(tabs, std::move(explorer)), "tab_explorer",
           QStringLiteral("Проводник"), {});
    addTab(tabs, quickSearchTab(tabs, makeResults), "tab_search", QStringLiteral("Быстрый поиск"),
           {});
    addTab(tabs, tagEditorTab(tabs), "tab_tags", QStringLiteral("Редактор тэгов"), {});
    addTab(tabs, scheduleTab(tabs, playout, *refreshers), "tab_schedule",
           QStringLiteral("Расписание"), {});
    auto* equalizer = new EqualizerTab(playout, sound.presets, sound.messages, sound.profile,
                                       std::move(sound.moreEffects), tabs);
    out.left = equalizer->leftMeter();
    out.right = equalizer->rightMeter();
    refreshers->emplace_back([equalizer] { equalizer->refresh(); });
    addTab(tabs, equalizer, "tab_equalizer", {}, QStringLiteral("Эквалайзер"));
    addTab(tabs, pluginsTab(tabs), "tab_plugins", {}, QStringLiteral("Модули"));
    auto* crossfade = new CrossfadeTab(playout, sound.presets, sound.messages, sound.profile, tabs);
    refreshers->emplace_back([crossfade] { crossfade->refresh(); });
    addTab(tabs, crossfade, "tab_crossfade", {}, QStringLiteral("Микширование"));
    // The function holds its own reference to the collection.
    out.refresh = [refreshers] {
        for (const auto& refresh : *refreshers) {
            refresh();
        }
    };
    return out;
}

}  // namespace noctiva::app

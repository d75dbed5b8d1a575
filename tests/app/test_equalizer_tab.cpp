// The equaliser and cross-fade tabs driven as an operator drives them: each control found by its
// name and moved, the core's settings read back; a profile shown on the controls; the two preset
// rows; and the sound of a band moved while a tone plays, rendered offline through the window's
// own decks.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/form1.hpp"
#include "audio/audio_system.hpp"
#include "base/data_folder.hpp"
#include "config/profile_files.hpp"
#include "engine/deck_state.hpp"
#include "support/form_fixture.hpp"

using noctiva::app::TForm1;
using noctiva::testing::FormFixture;

namespace {

struct PointControls {
    const char* check;
    const char* spin;
    int entry;  // 1 music, 2 advert, 3 jingle
    bool fade;  // the auto-fade point, else the mix point
};

constexpr PointControls kPoints[] = {
    {"cbmusmix", "musmix", 1, false}, {"cbmusfade", "musfade", 1, true},
    {"cbadmix", "admix", 2, false},   {"cbadfade", "adfade", 2, true},
    {"cbjinmix", "jinmix", 3, false}, {"cbjinfade", "jinfade", 3, true},
};

float pointValue(const noctiva::config::MixTableEntry& e, bool fade) {
    return fade ? e.Fade : e.Mix;
}
bool pointOn(const noctiva::config::MixTableEntry& e, bool fade) {
    return (fade ? e.FadeOn : e.MixOn) != 0;
}

// Amplitude of the `hz` component of one channel of interleaved stereo (a one-bin DFT).
double toneAmplitude(const std::vector<float>& stereo, std::size_t fromFrame, std::size_t frames,
                     double hz, double rate) {
    double re = 0;
    double im = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        const double x = stereo[(fromFrame + i) * 2];
        re += x * std::cos(phase);
        im += x * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(frames);
}

// The largest third difference of the left channel over [from, to): a sine's is tiny and in
// proportion to its level, a click (a step in the signal or its slope) stands out at once.
double largestThirdDifference(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
    double largest = 0;
    for (std::size_t i = std::max<std::size_t>(from, 3); i < to; ++i) {
        const double d = static_cast<double>(stereo[i * 2]) - 3.0 * stereo[(i - 1) * 2] +
                         3.0 * stereo[(i - 2) * 2] - stereo[(i - 3) * 2];
        largest = std::max(largest, std::fabs(d));
    }
    return largest;
}

}  // namespace

class TestEqualizerTab : public QObject {
    Q_OBJECT

  private:
    FormFixture fx_;

    std::unique_ptr<TForm1> makeWindow(
        noctiva::audio::Backend backend = noctiva::audio::Backend::Null) {
        return fx_.makeWindow(backend);
    }
    template <typename T>
    static T* find(TForm1& window, const char* name) {
        return FormFixture::find<T>(window, name);
    }
    static QSlider* bar(TForm1& window, int band) {
        return window.findChild<QSlider*>(QStringLiteral("TrackBar%1").arg(band));
    }
    static QString comboText(TForm1& window, const char* name) {
        return find<QComboBox>(window, name)->currentText();
    }
    static QStringList comboItems(TForm1& window, const char* name) {
        QStringList items;
        auto* combo = find<QComboBox>(window, name);
        for (int i = 0; i < combo->count(); ++i) {
            items << combo->itemText(i);
        }
        return items;
    }
    static void pick(TForm1& window, const char* combo, const QString& name) {
        auto* box = find<QComboBox>(window, combo);
        const int index = box->findText(name);
        QVERIFY2(index >= 0, qPrintable(name));
        box->setCurrentIndex(index);
    }
    std::string presetFile(const char* folder, const char* name) const {
        return fx_.dataFolder() + "Presets/" + folder + "/" + name;
    }

    // A stereo 1 kHz sine at -26 dBFS in 32-bit float: quiet enough that +10 dB stays clear of
    // the compressor's threshold, so the equaliser is all that changes the level, and free of
    // the quantisation noise that would hide a click's few samples.
    QString quietTone() const {
        QString path = fx_.path() + QStringLiteral("/tone1k.wav");
        if (!QFile::exists(path)) {
            QProcess sox;
            sox.start(QStringLiteral("sox"),
                      {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                       QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-e"),
                       QStringLiteral("floating-point"), QStringLiteral("-b"), QStringLiteral("32"),
                       path, QStringLiteral("synth"), QStringLiteral("4"), QStringLiteral("sine"),
                       QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("0.05")});
            sox.waitForFinished(20000);
        }
        return path;
    }

  private slots:
    void initTestCase() { QVERIFY2(fx_.setUp(0), "the fixture folder could not be made"); }

    void init() { fx_.reset(); }

    // Each band bar sets its gain (top end +10 dB), its label and both decks, and marks the
    // equaliser preset "Default".
    void bandBarsSetGainsLabelsAndDecks() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        auto& playout = window->playout();
        find<QComboBox>(*window, "eq_preset")->setEditText(QStringLiteral("Warm"));
        struct Case {
            int band;
            int position;
            int gain;
            const char* label;
        };
        const Case cases[] = {{0, -10, 10, "+10"}, {1, -5, 5, "+5"}, {2, 3, -3, "-3"},
                              {3, 0, 0, "0"},      {4, -1, 1, "+1"}, {5, 7, -7, "-7"},
                              {6, -2, 2, "+2"},    {7, 4, -4, "-4"}, {8, -9, 9, "+9"},
                              {9, 10, -10, "-10"}};
        for (const Case& c : cases) {
            bar(*window, c.band)->setValue(c.position);
        }
        for (const Case& c : cases) {
            const auto b = static_cast<std::size_t>(c.band);
            QCOMPARE(playout.Effects.EqGains[b], c.gain);
            QCOMPARE(find<QLabel>(*window, qPrintable(QStringLiteral("leq%1").arg(c.band)))->text(),
                     QString::fromLatin1(c.label));
            QCOMPARE(playout.CurrentDeck().StoredEqGains()[b], c.gain);
            QCOMPARE(playout.OtherDeck().StoredEqGains()[b], c.gain);
        }
        QCOMPARE(comboText(*window, "eq_preset"), QStringLiteral("Default"));
        window->close();
    }

    // With the switch up the bars move the gains and labels but the decks stay flat; pressing it
    // applies all ten at once. "Reset" with the switch up leaves it up and everything flat.
    void switchAndReset() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        auto& playout = window->playout();
        auto* on = find<QAbstractButton>(*window, "SpeedButton1");
        QVERIFY(on->isChecked());
        on->click();
        QVERIFY(!playout.Effects.EqualizerOn);
        bar(*window, 2)->setValue(-6);
        bar(*window, 7)->setValue(4);
        QCOMPARE(playout.Effects.EqGains[2], 6);
        QCOMPARE(find<QLabel>(*window, "leq2")->text(), QStringLiteral("+6"));
        const std::array<std::int32_t, 10> flat{};
        QCOMPARE(playout.CurrentDeck().StoredEqGains(), flat);
        QCOMPARE(playout.OtherDeck().StoredEqGains(), flat);

        on->click();
        QVERIFY(playout.Effects.EqualizerOn);
        QCOMPARE(playout.CurrentDeck().StoredEqGains()[2], 6);
        QCOMPARE(playout.OtherDeck().StoredEqGains()[7], -4);

        on->click();
        find<QAbstractButton>(*window, "SpeedButton13")->click();
        QVERIFY(!on->isChecked());
        QVERIFY(!playout.Effects.EqualizerOn);
        for (int band = 0; band < 10; ++band) {
            QCOMPARE(bar(*window, band)->value(), 0);
            QCOMPARE(find<QLabel>(*window, qPrintable(QStringLiteral("leq%1").arg(band)))->text(),
                     QStringLiteral("0"));
        }
        QCOMPARE(playout.Effects.EqGains, flat);
        QCOMPARE(playout.CurrentDeck().StoredEqGains(), flat);
        window->close();
    }

    // The compressor's gain bar and the panning bar with their labels.
    void gainAndPanning() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        auto& playout = window->playout();
        auto* gain = find<QSlider>(*window, "Gain");
        QCOMPARE(gain->minimum(), -60);
        QCOMPARE(gain->maximum(), 60);
        for (const int position : {12, -60, 60}) {
            gain->setValue(position);
            QCOMPARE(playout.Effects.CompressorSettings.fGain, static_cast<float>(position));
            QCOMPARE(playout.CurrentDeck().StoredCompressor().fGain, static_cast<float>(position));
            QCOMPARE(playout.OtherDeck().StoredCompressor().fGain, static_cast<float>(position));
            QCOMPARE(find<QLabel>(*window, "lbcmgain")->text(),
                     QStringLiteral("%1 dB").arg(position));
        }
        // The compressor keeps its threshold whatever the gain.
        QCOMPARE(playout.CurrentDeck().StoredCompressor().fThreshold, -10.0f);

        auto* pan = find<QSlider>(*window, "tbPanning");
        QCOMPARE(pan->minimum(), -100);
        QCOMPARE(pan->maximum(), 100);
        pan->setValue(-35);
        QCOMPARE(find<QLabel>(*window, "Label13")->text(), QStringLiteral("-35"));
        window->close();
    }

    // Each of the twelve cross-fade controls lands in its entry of the core's mix table and marks
    // the preset "Default"; a point switched on at 0.0 stays off.
    void crossfadeControlsFillTheMixTable() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        auto& playout = window->playout();
        float value = 1.0f;
        for (const PointControls& p : kPoints) {
            find<QComboBox>(*window, "cr_preset")->setEditText(QStringLiteral("Evening"));
            auto* spin = find<QDoubleSpinBox>(*window, p.spin);
            auto* check = find<QCheckBox>(*window, p.check);
            QVERIFY2(spin && check, p.spin);
            QCOMPARE(spin->maximum(), 10.0);
            QCOMPARE(spin->decimals(), 1);

            check->setChecked(true);
            const auto& e = playout.MixTable().entries[static_cast<std::size_t>(p.entry)];
            QVERIFY2(!pointOn(e, p.fade), p.check);  // on, but still at 0.0
            QCOMPARE(comboText(*window, "cr_preset"), QStringLiteral("Default"));
            spin->setValue(value);
            QCOMPARE(pointValue(e, p.fade), value);
            QVERIFY2(pointOn(e, p.fade), p.check);
            check->setChecked(false);
            QVERIFY2(!pointOn(e, p.fade), p.check);
            QCOMPARE(pointValue(e, p.fade), value);
            check->setChecked(true);
            value += 1.5f;
        }
        // Each point went to its own entry and field, nothing else moved.
        const auto& t = playout.MixTable().entries;
        QCOMPARE(t[1].Mix, 1.0f);
        QCOMPARE(t[1].Fade, 2.5f);
        QCOMPARE(t[2].Mix, 4.0f);
        QCOMPARE(t[2].Fade, 5.5f);
        QCOMPARE(t[3].Mix, 7.0f);
        QCOMPARE(t[3].Fade, 8.5f);
        QCOMPARE(t[0].MixOn + t[0].FadeOn, 0);

        find<QDoubleSpinBox>(*window, "admix")->setValue(0.0);
        QVERIFY(find<QCheckBox>(*window, "cbadmix")->isChecked());
        QCOMPARE(t[2].MixOn, std::uint8_t{0});
        window->close();
    }

    // A profile puts its values and its last preset names on the controls, and a save keeps the
    // names shown: a chosen preset's, or "Default" after a manual change.
    void profileShownOnTheControlsAndPresetNamesKept() {
        noctiva::testing::RecordedBoxes messages(std::make_shared<std::vector<std::string>>());
        noctiva::base::ensureDataFolder(fx_.dataFolder());
        noctiva::config::ProfileFiles files(fx_.dataFolder(), messages);
        noctiva::config::ProfileState state;
        state.settings = noctiva::config::defaultProfile(fx_.dataFolder());
        state.settings.Equalizer.Gains = {3, -2, 0, 0, 10, 0, 0, 0, -10, 1};
        state.settings.Equalizer.On = false;
        state.settings.Equalizer.LastPreset = "Warm";
        state.settings.CompressorGain = 7;
        state.settings.Crossfade.Settings.Music = {4.5f, 2.0f, 1, 1, {0, 0}};
        state.settings.Crossfade.Settings.Jingle = {0.0f, 1.2f, 0, 1, {0, 0}};
        state.settings.Crossfade.LastPreset = "Night";
        QVERIFY(files.SaveProfile(files.defaultProfilePath(), state, {}));

        {
            std::unique_ptr<TForm1> window = makeWindow();
            QVERIFY(window);
            QCOMPARE(bar(*window, 0)->value(), -3);
            QCOMPARE(bar(*window, 1)->value(), 2);
            QCOMPARE(bar(*window, 4)->value(), -10);
            QCOMPARE(bar(*window, 8)->value(), 10);
            QCOMPARE(find<QLabel>(*window, "leq4")->text(), QStringLiteral("+10"));
            QCOMPARE(find<QLabel>(*window, "leq8")->text(), QStringLiteral("-10"));
            QVERIFY(!find<QAbstractButton>(*window, "SpeedButton1")->isChecked());
            QCOMPARE(find<QSlider>(*window, "Gain")->value(), 7);
            QCOMPARE(find<QLabel>(*window, "lbcmgain")->text(), QStringLiteral("7 dB"));
            QCOMPARE(find<QDoubleSpinBox>(*window, "musmix")->value(), 4.5);
            QVERIFY(find<QCheckBox>(*window, "cbmusmix")->isChecked());
            QVERIFY(find<QCheckBox>(*window, "cbmusfade")->isChecked());
            QCOMPARE(find<QDoubleSpinBox>(*window, "jinfade")->value(), 1.2);
            QVERIFY(!find<QCheckBox>(*window, "cbjinmix")->isChecked());
            QVERIFY(!find<QCheckBox>(*window, "cbadfade")->isChecked());
            QCOMPARE(comboText(*window, "eq_preset"), QStringLiteral("Warm"));
            QCOMPARE(comboText(*window, "cr_preset"), QStringLiteral("Night"));
            // Showing the profile changed nothing in the core.
            QCOMPARE(window->playout().Effects.EqGains, state.settings.Equalizer.Gains);
            QCOMPARE(window->playout().MixTable().entries[1].Mix, 4.5f);

            find<QDoubleSpinBox>(*window, "admix")->setValue(3.0);
            QVERIFY(window->close());
        }
        noctiva::config::ProfileState saved;
        files.LoadProfile(files.defaultProfilePath(), saved);
        QCOMPARE(saved.settings.Equalizer.LastPreset, std::string("Warm"));
        QCOMPARE(saved.settings.Crossfade.LastPreset, std::string("Default"));
        QCOMPARE(saved.settings.Equalizer.Gains, state.settings.Equalizer.Gains);
        QCOMPARE(saved.settings.Crossfade.Settings.Advert.Mix, 3.0f);
    }

    // The equaliser row: Save lists the name, picking it brings the bars back and shows the name,
    // a manual move shows "Default", Del removes it.
    void equalizerPresetRow() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        auto& playout = window->playout();
        bar(*window, 4)->setValue(-8);
        bar(*window, 0)->setValue(3);
        auto* combo = find<QComboBox>(*window, "eq_preset");
        combo->setEditText(QStringLiteral("Warm"));
        find<QAbstractButton>(*window, "SpeedButton9")->click();
        QVERIFY(QFile::exists(QString::fromStdString(presetFile("Equalizer", "Warm.eqp"))));
        QCOMPARE(comboItems(*window, "eq_preset"), QStringList{QStringLiteral("Warm")});
        QCOMPARE(combo->currentText(), QStringLiteral("Warm"));

        find<QAbstractButton>(*window, "SpeedButton13")->click();
        QCOMPARE(playout.Effects.EqGains[4], 0);
        QCOMPARE(combo->currentText(), QStringLiteral("Default"));

        pick(*window, "eq_preset", QStringLiteral("Warm"));
        QCOMPARE(playout.Effects.EqGains[4], 8);
        QCOMPARE(playout.Effects.EqGains[0], -3);
        QCOMPARE(bar(*window, 4)->value(), -8);
        QCOMPARE(find<QLabel>(*window, "leq4")->text(), QStringLiteral("+8"));
        QCOMPARE(playout.CurrentDeck().StoredEqGains()[4], 8);
        QCOMPARE(combo->currentText(), QStringLiteral("Warm"));

        bar(*window, 9)->setValue(-1);
        QCOMPARE(combo->currentText(), QStringLiteral("Default"));

        combo->setEditText(QStringLiteral("Warm"));
        find<QAbstractButton>(*window, "SpeedButton10")->click();
        QVERIFY(!QFile::exists(QString::fromStdString(presetFile("Equalizer", "Warm.eqp"))));
        QVERIFY(comboItems(*window, "eq_preset").isEmpty());
        QCOMPARE(combo->currentText(), QString());
        QVERIFY(fx_.boxes().empty());
        window->close();
    }

    // The cross-fade row: a saved preset brings all three categories back, a point stored on at
    // 0.0 comes back off, and the name is shown.
    void crossfadePresetRow() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        auto& playout = window->playout();
        find<QCheckBox>(*window, "cbmusmix")->setChecked(true);
        find<QDoubleSpinBox>(*window, "musmix")->setValue(5.0);
        find<QCheckBox>(*window, "cbadfade")->setChecked(true);
        find<QDoubleSpinBox>(*window, "adfade")->setValue(2.5);
        find<QCheckBox>(*window, "cbjinmix")->setChecked(true);  // on, at 0.0
        auto* combo = find<QComboBox>(*window, "cr_preset");
        combo->setEditText(QStringLiteral("Evening"));
        find<QAbstractButton>(*window, "SpeedButton16")->click();
        QCOMPARE(comboItems(*window, "cr_preset"), QStringList{QStringLiteral("Evening")});

        find<QDoubleSpinBox>(*window, "musmix")->setValue(1.0);
        find<QCheckBox>(*window, "cbadfade")->setChecked(false);
        QCOMPARE(combo->currentText(), QStringLiteral("Default"));

        pick(*window, "cr_preset", QStringLiteral("Evening"));
        const auto& t = playout.MixTable().entries;
        QCOMPARE(t[1].Mix, 5.0f);
        QCOMPARE(t[1].MixOn, std::uint8_t{1});
        QCOMPARE(t[2].Fade, 2.5f);
        QCOMPARE(t[2].FadeOn, std::uint8_t{1});
        QCOMPARE(t[3].MixOn, std::uint8_t{0});
        QCOMPARE(find<QDoubleSpinBox>(*window, "musmix")->value(), 5.0);
        QVERIFY(find<QCheckBox>(*window, "cbadfade")->isChecked());
        QCOMPARE(combo->currentText(), QStringLiteral("Evening"));

        find<QAbstractButton>(*window, "SpeedButton17")->click();
        QVERIFY(!QFile::exists(QString::fromStdString(presetFile("Crossfade", "Evening.crp"))));
        QVERIFY(comboItems(*window, "cr_preset").isEmpty());
        QVERIFY(fx_.boxes().empty());
        window->close();
    }

    // Bad input on a preset row: a damaged file, a name with "/" and a folder that cannot be
    // written each give a message and change nothing.
    void presetRowRefusesBadInput() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        auto& playout = window->playout();
        bar(*window, 3)->setValue(-4);
        const auto gains = playout.Effects.EqGains;
        auto* combo = find<QComboBox>(*window, "eq_preset");

        // Twelve bytes where forty belong.
        const std::string damaged = presetFile("Equalizer", "Broken.eqp");
        QVERIFY(QDir().mkpath(QString::fromStdString(fx_.dataFolder() + "Presets/Equalizer")));
        {
            QFile f(QString::fromStdString(damaged));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Equalizer]\r\nSettings=050000000500000005000000\r\n");
        }
        combo->setEditText(QStringLiteral("Broken"));
        QCOMPARE(fx_.boxes().size(), std::size_t{1});
        QVERIFY(QString::fromStdString(fx_.boxes().back()).contains(QStringLiteral("Broken")));
        QCOMPARE(playout.Effects.EqGains, gains);
        QCOMPARE(bar(*window, 0)->value(), 0);

        combo->setEditText(QStringLiteral("a/b"));
        find<QAbstractButton>(*window, "SpeedButton9")->click();
        QCOMPARE(fx_.boxes().size(), std::size_t{2});
        QVERIFY(QString::fromStdString(fx_.boxes().back()).contains(QStringLiteral("«/»")));
        QVERIFY(!QDir(QString::fromStdString(fx_.dataFolder() + "Presets/Equalizer/a")).exists());

        // A file where the preset folder belongs: nothing can be written into it.
        QVERIFY(QDir(QString::fromStdString(fx_.dataFolder() + "Presets/Crossfade"))
                    .removeRecursively());
        {
            QFile blocker(QString::fromStdString(fx_.dataFolder() + "Presets/Crossfade"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        find<QComboBox>(*window, "cr_preset")->setEditText(QStringLiteral("Late"));
        find<QAbstractButton>(*window, "SpeedButton16")->click();
        QCOMPARE(fx_.boxes().size(), std::size_t{3});
        QVERIFY(QString::fromStdString(fx_.boxes().back())
                    .contains(QStringLiteral("Unable to write to ")));
        QVERIFY(QString::fromStdString(fx_.boxes().back()).contains(QStringLiteral("Late.crp")));
        QVERIFY(comboItems(*window, "cr_preset").isEmpty());
        // Nothing half-written beside it either.
        QCOMPARE(QDir(QString::fromStdString(fx_.dataFolder() + "Presets"))
                     .entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Crossfade")});
        window->close();
    }

    // A screen reader names every control of both tabs once they are shown.
    void everyControlOfTheTabsHasAnAccessibleName() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        auto* panel = find<QTabWidget>(*window, "PageControl1");
        QStringList unnamed;
        int examined = 0;
        for (const char* tab : {"tsEqualizer", "tsCrossfade"}) {
            auto* page = find<QWidget>(*window, tab);
            QVERIFY2(page, tab);
            panel->setCurrentWidget(page);
            for (QWidget* w : page->findChildren<QWidget*>()) {
                const bool control = qobject_cast<QAbstractButton*>(w) != nullptr ||
                                     qobject_cast<QAbstractSlider*>(w) != nullptr ||
                                     qobject_cast<QAbstractSpinBox*>(w) != nullptr ||
                                     qobject_cast<QComboBox*>(w) != nullptr ||
                                     qobject_cast<QLineEdit*>(w) != nullptr;
                if (!control || !w->isVisibleTo(window.get())) {
                    continue;
                }
                ++examined;
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
                if (face == nullptr || face->text(QAccessible::Name).trimmed().isEmpty()) {
                    unnamed << QStringLiteral("%1 %2").arg(
                        QString::fromLatin1(w->metaObject()->className()), w->objectName());
                }
            }
        }
        // Ten bands, switch, reset, gain, panning, more, twelve points, two preset rows.
        QVERIFY(examined >= 33);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        window->close();
    }

    // The panning bar moves the deck on air (and the other, for its next track).
    void panningReachesThePlayingDeck() {
        const QString tone = quietTone();
        std::unique_ptr<TForm1> window = makeWindow(noctiva::audio::Backend::Offline);
        QVERIFY(window);
        FormFixture::fillMaster(*window, {tone});
        window->lists().master().selectOnly(0);
        window->playout().PlayTrack(0);
        QCOMPARE(window->playout().CurrentDeck().GetState(), noctiva::engine::kStatePlay);
        find<QSlider>(*window, "tbPanning")->setValue(-40);
        QCOMPARE(window->playout().CurrentDeck().GetPan(), -40);
        QCOMPARE(find<QLabel>(*window, "Label13")->text(), QStringLiteral("-40"));
        window->close();
    }

    // The 1 kHz bar raised to +10 dB through its slider while a 1 kHz tone plays: the decks'
    // filters take the change at the next buffer, the tone comes out about 10 dB louder, and the
    // change glides in without a click.
    void bandRaisedWhilePlayingIsHeardAtOnceWithoutAClick() {
        const QString tone = quietTone();
        QVERIFY(QFile::exists(tone));
        // Streams decode to float, so what is measured is the filter, not 16-bit rounding.
        noctiva::base::ensureDataFolder(fx_.dataFolder());
        {
            QFile ini(QString::fromStdString(fx_.dataFolder() + "system.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Options]\r\nResolution=32\r\n");
        }
        std::unique_ptr<TForm1> window = makeWindow(noctiva::audio::Backend::Offline);
        QVERIFY(window);
        noctiva::audio::AudioSystem& audio = window->audioSystem();
        const double rate = audio.sampleRate();
        FormFixture::fillMaster(*window, {tone});
        window->lists().master().selectOnly(0);
        window->playout().PlayTrack(0);
        QCOMPARE(window->playout().CurrentDeck().GetState(), noctiva::engine::kStatePlay);

        constexpr std::size_t kBuffer = 1024;
        std::vector<float> air;
        const auto render = [&](std::size_t buffers) {
            for (std::size_t i = 0; i < buffers; ++i) {
                std::vector<float> block(kBuffer * 2);
                QVERIFY(audio.render(block.data(), kBuffer));
                air.insert(air.end(), block.begin(), block.end());
            }
        };
        render(20);
        const std::size_t moved = air.size() / 2;
        const std::size_t window1k = 4410;  // 100 ms: a whole number of 1 kHz periods
        const double flat = toneAmplitude(air, moved - window1k, window1k, 1000, rate);
        QVERIFY(flat > 0.01);

        bar(*window, 4)->setValue(-10);
        QCOMPARE(window->playout().Effects.EqGains[4], 10);
        render(1);
        // By the end of the very next buffer the level is well on its way up.
        const double firstBuffer = toneAmplitude(air, moved + kBuffer - 441, 441, 1000, rate);
        QVERIFY2(20 * std::log10(firstBuffer / flat) > 3.0,
                 qPrintable(QString::number(20 * std::log10(firstBuffer / flat))));
        render(20);
        const std::size_t end = air.size() / 2;
        const double raised = toneAmplitude(air, end - window1k, window1k, 1000, rate);
        const double gainDb = 20 * std::log10(raised / flat);
        QVERIFY2(std::fabs(gainDb - 10.0) < 0.5, qPrintable(QString::number(gainDb)));

        // No click: across the change the signal never bends more sharply than the raised tone
        // itself does once settled.
        const double settled = largestThirdDifference(air, end - window1k, end);
        const double across = largestThirdDifference(air, moved - 2 * kBuffer, moved + 4 * kBuffer);
        QVERIFY2(across <= settled * 1.05,
                 qPrintable(QStringLiteral("%1 > %2").arg(across).arg(settled)));
        qInfo(
            "1 kHz band at +10 dB: %.2f dB measured; %.2f dB by the end of the next buffer; "
            "sharpest bend across the change %.3f of the settled tone's",
            gainDb, 20 * std::log10(firstBuffer / flat), across / settled);
        window->close();
    }
};

QTEST_MAIN(TestEqualizerTab)
#include "test_equalizer_tab.moc"

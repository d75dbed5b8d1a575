// The effects dialog driven as an operator drives it, its controls found by objectName: every
// move reaches the program-wide settings and both decks, and the dialog shows those settings
// again whenever it opens.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/form1.hpp"
#include "app/fx_dialog.hpp"
#include "app/radio_group.hpp"
#include "audio/effect_records.hpp"
#include "config/presets.hpp"
#include "engine/deck_state.hpp"
#include "engine/effect_controls.hpp"
#include "support/form_fixture.hpp"

using noctiva::app::RadioGroup;
using noctiva::app::TForm1;
using noctiva::app::TFXFrm;
using noctiva::engine::EffectSettings;
using noctiva::testing::FormFixture;

namespace {

// Equal byte images, as a profile or a preset would store them.
template <typename Record>
bool sameBytes(const Record& a, const Record& b) {
    // The records are compared through their serialized images rather than field by field, so a
    // difference passes only if it would not change what a profile or preset stores.
    return noctiva::audio::toBytes(noctiva::audio::EffectRecord{a}) ==
           noctiva::audio::toBytes(noctiva::audio::EffectRecord{b});
}

// Only the four effect records are compared. The on switches and preset names are left out, so
// callers check those separately.
bool sameRecords(const EffectSettings& a, const EffectSettings& b) {
    return sameBytes(a.ReverbSettings, b.ReverbSettings) &&
           sameBytes(a.FlangerSettings, b.FlangerSettings) &&
           sameBytes(a.EchoSettings, b.EchoSettings) &&
           sameBytes(a.GargleSettings, b.GargleSettings);
}

// Sets a control as the operator does: a bar moved, a radio item or the check box clicked.
void operate(QWidget& dialog, const char* name, int value) {
    // The lookup tries a slider first, then a RadioGroup, then a check box. A name that matches
    // none of them fails the test.
    const QString objectName = QString::fromLatin1(name);
    if (auto* bar = dialog.findChild<QSlider*>(objectName)) {
        // QSlider::setValue clamps to the bar's range and signals only on a real change. The
        // out-of-range cases and the "from" moves in controlsSetTheirRecords depend on both.
        bar->setValue(value);
    } else if (auto* group = dialog.findChild<RadioGroup*>(objectName)) {
        // The value is an index into the group's radio buttons in findChildren order, which is the
        // order the children were created. Clicking makes the change look like one made by hand.
        group->findChildren<QRadioButton*>().at(value)->click();
    } else if (auto* box = dialog.findChild<QCheckBox*>(objectName)) {
        // A click toggles the box, so it is clicked only when its state differs from the wanted
        // one. Any nonzero value means checked.
        if (box->isChecked() != (value != 0)) {
            box->click();
        }
    } else {
        // QFAIL returns from this helper only. The failure is still recorded against the running
        // test.
        QFAIL(qPrintable(QStringLiteral("no control ") + objectName));
    }
}

// The lookup order matches operate. A radio group reads as its item index and a check box as 0 or
// 1.
int position(QWidget& dialog, const char* name) {
    const QString objectName = QString::fromLatin1(name);
    if (auto* bar = dialog.findChild<QSlider*>(objectName)) {
        return bar->value();
    }
    if (auto* group = dialog.findChild<RadioGroup*>(objectName)) {
        return group->itemIndex();
    }
    if (auto* box = dialog.findChild<QCheckBox*>(objectName)) {
        return box->isChecked() ? 1 : 0;
    }
    // The value lies outside every range this file checks, so a misnamed control fails the
    // comparison instead of matching by chance.
    return -12345;
}

QString labelText(QWidget& dialog, const char* name) {
    auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
    // A missing label gives a marker text, so QCOMPARE reports the name mismatch instead of
    // dereferencing null.
    return label ? label->text() : QStringLiteral("<no label>");
}

void click(QWidget& dialog, const char* name) {
    auto* button = dialog.findChild<QAbstractButton*>(QString::fromLatin1(name));
    // QVERIFY2 leaves the helper when no button has that name, so the click below never runs on
    // null.
    QVERIFY2(button, name);
    button->click();
}

// The four effects, as the dialog's rows and the settings name them.
struct EffectRow {
    const char* combo;
    const char* save;
    const char* del;
    const char* toggle;
    noctiva::config::PresetKind kind;
    // The pointers to members let one loop read and write the preset name and on switch of
    // whichever effect the row describes.
    std::string EffectSettings::*preset;
    bool EffectSettings::*on;
    const char* control;  // a bar of the tab
    int value;            // a position it can take
};

// The table is built once, on first call. The order is reverb, flanger, echo, gargle, and
// togglesSwitchBothDecks indexes its installed checks by the same position.
const std::vector<EffectRow>& effectRows() {
    using noctiva::config::PresetKind;
    static const std::vector<EffectRow> rows = {
        {"preverb", "SpeedButton9", "SpeedButton10", "SpeedButton11", PresetKind::Reverb,
         &EffectSettings::ReverbPreset, &EffectSettings::ReverbOn, "rvmix", -30},
        {"pflanger", "SpeedButton1", "SpeedButton4", "SpeedButton2", PresetKind::Flanger,
         &EffectSettings::FlangerPreset, &EffectSettings::FlangerOn, "flfeed", -40},
        {"pecho", "SpeedButton5", "SpeedButton6", "SpeedButton3", PresetKind::Echo,
         &EffectSettings::EchoPreset, &EffectSettings::EchoOn, "ecleft", 1200},
        {"pg", "SpeedButton8", "SpeedButton12", "SpeedButton7", PresetKind::Gargle,
         &EffectSettings::GarglePreset, &EffectSettings::GargleOn, "grate", 640},
    };
    // A reference to the static is returned, so every caller sees the same rows without copying.
    return rows;
}

}  // namespace

class TestFxDialog : public QObject {
    Q_OBJECT

  private:
    // The fixture lives for the whole test object. initTestCase prepares it once and init resets
    // it before each test, so windows, files and recorded message boxes do not leak between tests.
    FormFixture fx_;

    // Clicks "Дополнительно..." once more: the dialog it opened.
    static TFXFrm* openDialog(TForm1& window) {
        const auto before = window.findChildren<TFXFrm*>();
        window.showEffectsDialog();
        for (TFXFrm* dialog : window.findChildren<TFXFrm*>()) {
            if (!before.contains(dialog)) {
                return dialog;
            }
        }
        return nullptr;
    }

    // The path is the fixture's data folder, then the kind's folder, a slash, the preset name and
    // the kind's extension. This is where the tests expect the save button to write.
    QString presetFile(noctiva::config::PresetKind kind, const QString& name) const {
        const noctiva::config::PresetKindInfo& info = noctiva::config::presetKindInfo(kind);
        return QString::fromStdString(fx_.dataFolder() + info.folder + "/") + name +
               QString::fromLatin1(info.extension);
    }

  private slots:
    void initTestCase() {
        // Every test needs the fixture folder and its tones. togglesSwitchBothDecks reads
        // tones()[1], so at least two must exist.
        QVERIFY2(fx_.setUp(2), "the fixture folder or its sox tones could not be made");
    }

    // The reset runs before every test, so each one starts from the fixture's fresh settings.
    void init() { fx_.reset(); }

    // Every control against the record field it sets and the label beside it; each move by hand
    // names the effect's settings "Default".
    void controlsSetTheirRecords() {
        // Each case is one hand move of one control. It names the record field that must follow,
        // the label text that must show and the preset name that must become "Default".
        struct Case {
            const char* control;
            int from;  // where the control stands first, so that the move is a real change
            int value;
            const char* label;  // empty: none
            const char* text;
            // The accessor returns a double, so float, long and unsigned record fields are checked
            // the same way.
            std::function<double(const EffectSettings&)> field;
            double expected;
            std::string EffectSettings::*preset;
            const char* combo;
        };
        using S = EffectSettings;
        // Positions are turned into record values by the control's scale. For example, rvtime at
        // 2500 gives fReverbTime 2.5 and the label "2.500 ms", and at 3000000 it gives 3000. A
        // checked ecswap stores -1 in lPanDelay, not 1.
        const std::vector<Case> cases = {
            {"rvgain", -5, -20, "lbrvgain", "-20 dB",
             [](const S& s) { return s.ReverbSettings.fInGain; }, -20, &S::ReverbPreset, "preverb"},
            {"rvmix", -5, -96, "lbrvmix", "-96 dB",
             [](const S& s) { return s.ReverbSettings.fReverbMix; }, -96, &S::ReverbPreset,
             "preverb"},
            {"rvtime", 2, 2500, "lbrvtime", "2.500 ms",
             [](const S& s) { return s.ReverbSettings.fReverbTime; }, 2.5, &S::ReverbPreset,
             "preverb"},
            {"rvtime", 2, 3000000, "lbrvtime", "3000.000 ms",
             [](const S& s) { return s.ReverbSettings.fReverbTime; }, 3000, &S::ReverbPreset,
             "preverb"},
            {"rvhf", 2, 500, "lbrvhf", "0.500",
             [](const S& s) { return s.ReverbSettings.fHighFreqRTRatio; }, 0.5, &S::ReverbPreset,
             "preverb"},
            {"flwet", 2, 60, "Label17", "60",
             [](const S& s) { return s.FlangerSettings.fWetDryMix; }, 60, &S::FlangerPreset,
             "pflanger"},
            {"fldepth", 2, 80, "Label18", "80", [](const S& s) { return s.FlangerSettings.fDepth; },
             80, &S::FlangerPreset, "pflanger"},
            {"flfeed", 2, -99, "Label19", "-99",
             [](const S& s) { return s.FlangerSettings.fFeedback; }, -99, &S::FlangerPreset,
             "pflanger"},
            {"flfreq", 2, 7, "Label20", "7",
             [](const S& s) { return s.FlangerSettings.fFrequency; }, 7, &S::FlangerPreset,
             "pflanger"},
            {"fldelay", 2, 4, "Label3", "4", [](const S& s) { return s.FlangerSettings.fDelay; }, 4,
             &S::FlangerPreset, "pflanger"},
            {"flwf", 0, 1, "", "", [](const S& s) { return s.FlangerSettings.lWaveform; }, 1,
             &S::FlangerPreset, "pflanger"},
            {"flphase", 2, 4, "", "", [](const S& s) { return s.FlangerSettings.lPhase; }, 4,
             &S::FlangerPreset, "pflanger"},
            {"flphase", 1, 0, "", "", [](const S& s) { return s.FlangerSettings.lPhase; }, 0,
             &S::FlangerPreset, "pflanger"},
            {"ecwet", 2, 40, "Label25", "40", [](const S& s) { return s.EchoSettings.fWetDryMix; },
             40, &S::EchoPreset, "pecho"},
            {"ecfeed", 2, 100, "Label26", "100",
             [](const S& s) { return s.EchoSettings.fFeedback; }, 100, &S::EchoPreset, "pecho"},
            {"ecleft", 2, 1500, "Label27", "1500",
             [](const S& s) { return s.EchoSettings.fLeftDelay; }, 1500, &S::EchoPreset, "pecho"},
            {"ecright", 2, 1, "Label28", "1", [](const S& s) { return s.EchoSettings.fRightDelay; },
             1, &S::EchoPreset, "pecho"},
            {"ecswap", 0, 1, "", "", [](const S& s) { return s.EchoSettings.lPanDelay; }, -1,
             &S::EchoPreset, "pecho"},
            {"grate", 2, 1000, "Label6", "1000 Hz",
             [](const S& s) { return s.GargleSettings.dwRateHz; }, 1000, &S::GarglePreset, "pg"},
            {"grate", 2, 1, "Label6", "1 Hz", [](const S& s) { return s.GargleSettings.dwRateHz; },
             1, &S::GarglePreset, "pg"},
            {"gw", 0, 1, "", "", [](const S& s) { return s.GargleSettings.dwWaveShape; }, 1,
             &S::GarglePreset, "pg"},
            // Out of range from code: the bar holds it at its end.
            {"rvgain", -5, 40, "lbrvgain", "0 dB",
             [](const S& s) { return s.ReverbSettings.fInGain; }, 0, &S::ReverbPreset, "preverb"},
            {"flfeed", 2, 500, "Label19", "99",
             [](const S& s) { return s.FlangerSettings.fFeedback; }, 99, &S::FlangerPreset,
             "pflanger"},
        };
        std::unique_ptr<TForm1> window = fx_.makeWindow();
        QVERIFY(window);
        TFXFrm* dialog = openDialog(*window);
        QVERIFY(dialog);
        // This is a reference to the program-wide settings, so each check reads what the dialog
        // wrote, not a copy.
        EffectSettings& settings = window->playout().Effects;
        for (const Case& c : cases) {
            const QString row =
                QStringLiteral("%1 = %2").arg(QLatin1String(c.control)).arg(c.value);
            // The first move sets a known position, so the second is a real change that emits a
            // signal. Because the first move is also by hand, the preset is renamed right after.
            operate(*dialog, c.control, c.from);
            // The name is set in both the settings and the combo box. The checks below can then
            // prove that the second move, not an earlier one, turned both into "Default".
            settings.*c.preset = "Chosen";
            dialog->findChild<QComboBox*>(QLatin1String(c.combo))
                ->setEditText(QStringLiteral("Chosen"));
            operate(*dialog, c.control, c.value);
            // Both sides are shifted by 1.0 because qFuzzyCompare cannot compare against 0.
            // Several expected values here are 0, such as flphase and the clamped rvgain. For
            // example, 0 + 1.0 is compared with 0 + 1.0.
            QVERIFY2(qFuzzyCompare(c.field(settings) + 1.0, c.expected + 1.0),
                     qPrintable(row + QStringLiteral(": field %1").arg(c.field(settings))));
            // An empty label string marks controls with no label beside them, such as the radio
            // groups and the swap box.
            if (*c.label != '\0') {
                QCOMPARE(labelText(*dialog, c.label), QString::fromUtf8(c.text));
            }
            // The record has already changed, so the rename to "Default" shows that any move by
            // hand drops the chosen preset name.
            QVERIFY2(settings.*c.preset == "Default", qPrintable(row));
            QCOMPARE(dialog->findChild<QComboBox*>(QLatin1String(c.combo))->currentText(),
                     QStringLiteral("Default"));
        }
    }

    // Opening the dialog shows the program-wide records, switches and preset names; values a
    // control cannot show come back as the control holds them.
    void showingLoadsTheSettings() {
        std::unique_ptr<TForm1> window = fx_.makeWindow();
        QVERIFY(window);
        EffectSettings& s = window->playout().Effects;
        // Each position is the value cut toward zero at the control's scale. fInGain -12.7 shows
        // as -12. fReverbTime 1234.5678 becomes 1234567.8 thousandths, cut to 1234567, shown as
        // "1234.567 ms" and stored back as 1234.567.
        s.ReverbSettings = {-12.7f, -40.0f, 1234.5678f, 0.25f};
        // 55.9 becomes flwet 55. The other whole values show unchanged.
        s.FlangerSettings = {55.9f, 10.0f, -33.0f, 8.0f, 1, 3.0f, 0};
        // The left delay of 5000 is held at ecleft 2000 and the right delay of 0 at ecright 1. The
        // pan value 1 checks the ecswap box, which is then stored back as -1.
        s.EchoSettings = {20.0f, 70.0f, 5000.0f, 0.0f, 1};
        // grate shows 250 as "250 Hz", and gw takes item 1.
        s.GargleSettings = {250, 1};
        s.ReverbOn = true;
        s.EchoOn = true;
        s.ReverbPreset = "Hall";
        s.FlangerPreset = "Default";
        s.EchoPreset = "Canyon";
        // An empty gargle name is expected to show as empty combo text.
        s.GarglePreset = "";
        TFXFrm* dialog = openDialog(*window);
        QVERIFY(dialog);
        // The expected positions after loading come from the values set above, after cutting and
        // clamping.
        const struct {
            const char* control;
            int position;
        } positions[] = {{"rvgain", -12}, {"rvmix", -40},   {"rvtime", 1234567}, {"rvhf", 250},
                         {"flwet", 55},   {"fldepth", 10},  {"flfeed", -33},     {"flfreq", 8},
                         {"flwf", 1},     {"fldelay", 3},   {"flphase", 0},      {"ecwet", 20},
                         {"ecfeed", 70},  {"ecleft", 2000}, {"ecright", 1},      {"ecswap", 1},
                         {"grate", 250},  {"gw", 1}};
        for (const auto& p : positions) {
            QVERIFY2(position(*dialog, p.control) == p.position, p.control);
        }
        QCOMPARE(labelText(*dialog, "lbrvgain"), QStringLiteral("-12 dB"));
        QCOMPARE(labelText(*dialog, "lbrvtime"), QStringLiteral("1234.567 ms"));
        QCOMPARE(labelText(*dialog, "lbrvhf"), QStringLiteral("0.250"));
        QCOMPARE(labelText(*dialog, "Label17"), QStringLiteral("55"));
        QCOMPARE(labelText(*dialog, "Label27"), QStringLiteral("2000"));
        QCOMPARE(labelText(*dialog, "Label6"), QStringLiteral("250 Hz"));
        // The records are rebuilt from the controls: cut to whole positions and into range.
        QCOMPARE(s.ReverbSettings.fInGain, -12.0f);
        QCOMPARE(s.ReverbSettings.fReverbTime, 1234.567f);
        QCOMPARE(s.FlangerSettings.fWetDryMix, 55.0f);
        QCOMPARE(s.EchoSettings.fLeftDelay, 2000.0f);
        QCOMPARE(s.EchoSettings.fRightDelay, 1.0f);
        // Rebuilding from the check box stores -1, even though the loaded value was 1.
        QCOMPARE(s.EchoSettings.lPanDelay, -1);
        // SpeedButton11, 2, 3 and 7 are the on buttons of reverb, flanger, echo and gargle, as in
        // effectRows. Only reverb and echo were switched on above.
        const struct {
            const char* toggle;
            bool down;
        } toggles[] = {{"SpeedButton11", true},
                       {"SpeedButton2", false},
                       {"SpeedButton3", true},
                       {"SpeedButton7", false}};
        for (const auto& t : toggles) {
            QVERIFY2(
                dialog->findChild<QAbstractButton*>(QLatin1String(t.toggle))->isChecked() == t.down,
                t.toggle);
        }
        // Loading is not a change by hand: the names stay.
        QCOMPARE(s.ReverbPreset, std::string("Hall"));
        QCOMPARE(s.EchoPreset, std::string("Canyon"));
        QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("preverb"))->currentText(),
                 QStringLiteral("Hall"));
        QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("pecho"))->currentText(),
                 QStringLiteral("Canyon"));
        QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("pg"))->currentText(), QString());
        // The dialog is closed so the second half opens a new one, which loads the zeroed records.
        dialog->close();

        // A profile whose records are all zero is brought into the controls' ranges.
        s.ReverbSettings = {};
        s.FlangerSettings = {};
        s.EchoSettings = {};
        s.GargleSettings = {};
        dialog = openDialog(*window);
        QVERIFY(dialog);
        QCOMPARE(labelText(*dialog, "lbrvtime"), QStringLiteral("0.001 ms"));
        QCOMPARE(labelText(*dialog, "lbrvhf"), QStringLiteral("0.001"));
        QCOMPARE(labelText(*dialog, "Label6"), QStringLiteral("1 Hz"));
        QCOMPARE(s.ReverbSettings.fReverbTime, 0.001f);
        QCOMPARE(s.ReverbSettings.fHighFreqRTRatio, 0.001f);
        // Waveform 0 is a valid item, so it stays 0.
        QCOMPARE(s.FlangerSettings.lWaveform, 0);
        QCOMPARE(s.EchoSettings.fLeftDelay, 1.0f);
        QCOMPARE(s.GargleSettings.dwRateHz, 1u);
    }

    // "Reset" of reverb, flanger and echo.
    void resetGivesTheResetValues() {
        std::unique_ptr<TForm1> window = fx_.makeWindow();
        QVERIFY(window);
        TFXFrm* dialog = openDialog(*window);
        QVERIFY(dialog);
        EffectSettings& s = window->playout().Effects;
        // Every control is moved away from its reset value first. The comparison below then shows
        // that the reset buttons moved them back.
        for (const auto& [control, value] :
             std::vector<std::pair<const char*, int>>{{"rvgain", -50},
                                                      {"rvmix", -20},
                                                      {"rvtime", 5},
                                                      {"rvhf", 700},
                                                      {"flwet", 90},
                                                      {"fldepth", 3},
                                                      {"flfeed", 50},
                                                      {"flfreq", 9},
                                                      {"flwf", 0},
                                                      {"fldelay", 2},
                                                      {"flphase", 4},
                                                      {"ecwet", 80},
                                                      {"ecfeed", 60},
                                                      {"ecleft", 10},
                                                      {"ecright", 1999},
                                                      {"ecswap", 1}}) {
            operate(*dialog, control, value);
        }
        // The names are set to "Chosen" so the checks below show that a reset renames the preset
        // to "Default".
        s.ReverbPreset = s.FlangerPreset = s.EchoPreset = "Chosen";
        // SpeedButton13, 14 and 15 are the reset buttons of reverb, flanger and echo. Gargle is
        // not reset here.
        click(*dialog, "SpeedButton13");
        click(*dialog, "SpeedButton14");
        click(*dialog, "SpeedButton15");
        // A reverb time of 1000 appears as "1000.000 ms" in the label below, and the
        // high-frequency ratio sits at its 0.001 minimum.
        QVERIFY(sameBytes(s.ReverbSettings, noctiva::audio::ReverbRecord{0, 0, 1000, 0.001f}));
        QVERIFY(sameBytes(s.FlangerSettings, noctiva::audio::FlangerRecord{0, 25, 0, 0, 1, 0, 1}));
        QVERIFY(sameBytes(s.EchoSettings, noctiva::audio::EchoRecord{0, 0, 333, 333, 0}));
        QCOMPARE(labelText(*dialog, "lbrvtime"), QStringLiteral("1000.000 ms"));
        QCOMPARE(labelText(*dialog, "lbrvhf"), QStringLiteral("0.001"));
        QCOMPARE(labelText(*dialog, "Label18"), QStringLiteral("25"));
        QCOMPARE(labelText(*dialog, "Label27"), QStringLiteral("333"));
        // The controls follow the reset records: waveform item 1, phase item 1 and an unchecked
        // swap box for lPanDelay 0.
        QCOMPARE(position(*dialog, "flwf"), 1);
        QCOMPARE(position(*dialog, "flphase"), 1);
        QCOMPARE(position(*dialog, "ecswap"), 0);
        QCOMPARE(s.ReverbPreset, std::string("Default"));
        QCOMPARE(s.EchoPreset, std::string("Default"));
    }

    // "Random" draws every control within its range (the reverb's gain stays), and the records
    // follow the controls; the extreme draws are held by the bars.
    void randomStaysInRange() {
        std::unique_ptr<TForm1> window = fx_.makeWindow();
        QVERIFY(window);
        TFXFrm* dialog = openDialog(*window);
        QVERIFY(dialog);
        const EffectSettings& s = window->playout().Effects;
        // These are the ranges every drawn position must fall in. The gain is included only to
        // keep it within its bar, since it must not change.
        const struct {
            const char* control;
            int min;
            int max;
        } ranges[] = {{"rvgain", -96, 0}, {"rvmix", -96, 0},   {"rvtime", 1, 3000000},
                      {"rvhf", 1, 999},   {"flwet", 0, 100},   {"fldepth", 0, 100},
                      {"flfeed", -99, 0}, {"flfreq", 0, 9},    {"flwf", 0, 1},
                      {"fldelay", 0, 4},  {"flphase", 0, 4},   {"ecwet", 0, 100},
                      {"ecfeed", 0, 100}, {"ecleft", 1, 2000}, {"ecright", 1, 2000},
                      {"ecswap", 0, 1},   {"grate", 1, 1000},  {"gw", 0, 1}};
        // These are the four random buttons. All four are clicked each round, so every drawn
        // control is covered.
        const char* randoms[] = {"SpeedButton20", "SpeedButton19", "SpeedButton18",
                                 "SpeedButton17"};
        // The gain is set to a value away from the reset values, so the checks below can see that
        // random draws leave it where it is.
        operate(*dialog, "rvgain", -17);
        // rvtime positions are collected across 3 seeds and 20 rounds, which is 60 draws. At least
        // 51 distinct values must appear.
        std::set<int> times;
        for (unsigned seed : {1u, 7u, 2026u}) {
            // The engine sits behind a shared_ptr because the lambda is not mutable and may be
            // copied into the dialog. Every copy then advances one generator instead of drawing
            // from a copied state.
            auto engine = std::make_shared<std::mt19937>(seed);
            dialog->setDraw(
                [engine](int n) { return std::uniform_int_distribution<int>(0, n - 1)(*engine); });
            for (int round = 0; round < 20; ++round) {
                for (const char* random : randoms) {
                    click(*dialog, random);
                }
                for (const auto& r : ranges) {
                    const int p = position(*dialog, r.control);
                    QVERIFY2(p >= r.min && p <= r.max,
                             qPrintable(QStringLiteral("%1 = %2").arg(r.control).arg(p)));
                }
                QCOMPARE(position(*dialog, "rvgain"), -17);
                times.insert(position(*dialog, "rvtime"));
                // The flanger record must match what RecordOf builds from the current control
                // positions. This shows that the record is rebuilt from the controls after each
                // draw.
                QVERIFY(sameBytes(s.FlangerSettings,
                                  noctiva::engine::RecordOf(noctiva::engine::FlangerControls{
                                      position(*dialog, "flwet"), position(*dialog, "fldepth"),
                                      position(*dialog, "flfeed"), position(*dialog, "flfreq"),
                                      position(*dialog, "flwf"), position(*dialog, "fldelay"),
                                      position(*dialog, "flphase")})));
                QCOMPARE(s.EchoSettings.fLeftDelay,
                         static_cast<float>(position(*dialog, "ecleft")));
                QCOMPARE(s.GargleSettings.dwRateHz,
                         static_cast<unsigned>(position(*dialog, "grate")));
            }
        }
        QVERIFY2(times.size() > 50, "the draws hardly vary");

        // Every draw at its lowest, then at its highest.
        dialog->setDraw([](int) { return 0; });
        for (const char* random : randoms) {
            click(*dialog, random);
        }
        QCOMPARE(s.ReverbSettings.fReverbMix, -96.0f);
        QCOMPARE(s.ReverbSettings.fReverbTime, 0.001f);  // a drawn 0 held at the bar's minimum
        QCOMPARE(s.ReverbSettings.fHighFreqRTRatio, 0.001f);
        QCOMPARE(s.FlangerSettings.fFeedback, -99.0f);
        QCOMPARE(s.EchoSettings.fLeftDelay, 1.0f);
        // A lowest draw leaves the swap unchecked, so lPanDelay is 0. The highest draw below gives
        // -1.
        QCOMPARE(s.EchoSettings.lPanDelay, 0);
        QCOMPARE(s.GargleSettings.dwRateHz, 1u);
        // With every draw at n-1, each control takes its highest drawn value. For rvtime the test
        // expects position 2999999, one short of the 3000000 top in the ranges table.
        dialog->setDraw([](int n) { return n - 1; });
        for (const char* random : randoms) {
            click(*dialog, random);
        }
        QCOMPARE(s.ReverbSettings.fReverbMix, 0.0f);
        QCOMPARE(position(*dialog, "rvtime"), 2999999);
        QCOMPARE(s.ReverbSettings.fHighFreqRTRatio, 0.999f);
        QCOMPARE(s.FlangerSettings.fWetDryMix, 100.0f);
        QCOMPARE(s.FlangerSettings.fFeedback, 0.0f);
        QCOMPARE(s.FlangerSettings.fFrequency, 9.0f);
        QCOMPARE(s.FlangerSettings.lPhase, 4);
        QCOMPARE(s.EchoSettings.fRightDelay, 2000.0f);
        QCOMPARE(s.EchoSettings.lPanDelay, -1);
        QCOMPARE(s.GargleSettings.dwRateHz, 1000u);
        QCOMPARE(s.GargleSettings.dwWaveShape, 1u);
        // After the extreme draws the gain still holds the -17 set before the random rounds.
        QCOMPARE(s.ReverbSettings.fInGain, -17.0f);
    }

    // "Вкл" puts the effect on both decks and takes it off both; the preset name stays.
    void togglesSwitchBothDecks() {
        std::unique_ptr<TForm1> window = fx_.makeWindow();
        QVERIFY(window);
        // The master list is filled with the fixture tones, and the first is played on the current
        // deck.
        FormFixture::fillMaster(*window, fx_.tones());
        auto& playout = window->playout();
        window->lists().master().selectOnly(0);
        playout.aPlay();
        // QTRY_COMPARE polls while events run, so playback that starts a moment later still passes
        // within the timeout.
        QTRY_COMPARE(playout.CurrentDeck().GetState(), noctiva::engine::kStatePlay);
        // The other deck plays the second tone, so both decks have a live stream the effect can be
        // installed on.
        playout.OtherDeck().PlayFile(fx_.tones()[1].toStdString());
        QTRY_COMPARE(playout.OtherDeck().GetState(), noctiva::engine::kStatePlay);
        TFXFrm* dialog = openDialog(*window);
        QVERIFY(dialog);
        using Deck = noctiva::engine::TAudioEngine;
        // The member functions become callables in the same order as effectRows, so installed[i]
        // checks row i's effect.
        const std::vector<std::function<bool(const Deck&)>> installed = {
            &Deck::ReverbInstalled, &Deck::FlangerInstalled, &Deck::EchoInstalled,
            &Deck::GargleInstalled};
        for (std::size_t i = 0; i < effectRows().size(); ++i) {
            const EffectRow& row = effectRows()[i];
            // The name is set to "Chosen" so the check after two clicks shows that toggling never
            // renames the preset.
            playout.Effects.*row.preset = "Chosen";
            click(*dialog, row.toggle);
            QVERIFY2(playout.Effects.*row.on, row.toggle);
            QVERIFY2(installed[i](playout.CurrentDeck()), row.toggle);
            QVERIFY2(installed[i](playout.OtherDeck()), row.toggle);
            click(*dialog, row.toggle);
            QVERIFY2(!(playout.Effects.*row.on), row.toggle);
            QVERIFY2(!installed[i](playout.CurrentDeck()), row.toggle);
            QVERIFY2(!installed[i](playout.OtherDeck()), row.toggle);
            QCOMPARE(playout.Effects.*row.preset, std::string("Chosen"));
        }
        // On again, for the next track: the track start applies it to the new stream.
        click(*dialog, "SpeedButton2");
        playout.aNextTrack();
        QTRY_COMPARE(playout.CurrentDeck().GetState(), noctiva::engine::kStatePlay);
        QVERIFY(playout.CurrentDeck().FlangerInstalled());
    }

    // Two clicks, two dialogs on the same settings; closing one keeps them.
    void twoDialogsAndClosing() {
        std::unique_ptr<TForm1> window = fx_.makeWindow();
        QVERIFY(window);
        EffectSettings& s = window->playout().Effects;
        // QPointer turns null once the dialog is deleted, which the close checks below depend on.
        QPointer<TFXFrm> first = openDialog(*window);
        QPointer<TFXFrm> second = openDialog(*window);
        QVERIFY(first && second && first != second);
        QVERIFY(first->isVisible() && second->isVisible());
        // The dialog is not modal, so the operator can use both dialogs at once.
        QVERIFY(!first->isModal());
        QCOMPARE(first->windowTitle(), QStringLiteral("Additional FX"));

        operate(*first, "ecwet", 45);
        // SpeedButton3 is echo's on button. Checking it in the second dialog shows that the switch
        // is shared too.
        click(*first, "SpeedButton3");
        // The second shows what the first set, so its own next move keeps that.
        QCOMPARE(position(*second, "ecwet"), 45);
        QVERIFY(second->findChild<QAbstractButton*>(QStringLiteral("SpeedButton3"))->isChecked());
        // The move in the second dialog must keep the wet value set in the first. That is only
        // possible because the second already shows 45.
        operate(*second, "ecfeed", 12);
        QCOMPARE(s.EchoSettings.fWetDryMix, 45.0f);
        QCOMPARE(s.EchoSettings.fFeedback, 12.0f);
        QCOMPARE(position(*first, "ecfeed"), 12);

        // This snapshot is what closing either dialog must leave unchanged.
        const EffectSettings before = s;
        click(*first, "Button1");
        // QTRY_VERIFY keeps events running, so a deletion done later in the event loop is seen.
        QTRY_VERIFY(first.isNull());
        second->close();
        QTRY_VERIFY(second.isNull());
        QVERIFY(sameRecords(s, before));
        QVERIFY(s.EchoOn);
        // A fresh dialog shows the values both earlier dialogs set.
        TFXFrm* again = openDialog(*window);
        QVERIFY(again);
        QCOMPARE(position(*again, "ecwet"), 45);
        QCOMPARE(position(*again, "ecfeed"), 12);
        QVERIFY(sameRecords(s, before));
    }

    // A profile loaded while a dialog is open shows in it, so the dialog's next move keeps the
    // loaded effects instead of putting back the old ones.
    void aProfileLoadShowsInAnOpenDialog() {
        // The profile folder sits under the fixture's data folder, where the window's load menu is
        // expected to look.
        QVERIFY(QDir().mkpath(QString::fromStdString(fx_.dataFolder() + "Profile")));
        {
            QFile f(QString::fromStdString(fx_.dataFolder() + "Profile/Echo.prf"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Wet 45, feedback 32, delays 100 ms, no pan delay.
            f.write("[Echo]\r\nSettings=00003442000000420000C8420000C84200000000\r\nOn=1\r\n");
        }
        std::unique_ptr<TForm1> window = fx_.makeWindow();
        QVERIFY(window);
        EffectSettings& s = window->playout().Effects;
        QPointer<TFXFrm> dialog = openDialog(*window);
        QVERIFY(dialog);
        QAction* item = nullptr;
        // The load menu is searched for the item whose text contains "Echo". If several match, the
        // last one is used.
        for (QAction* a : FormFixture::find<QMenu>(*window, "mLoadProfile")->actions()) {
            if (a->text().contains(QStringLiteral("Echo"))) {
                item = a;
            }
        }
        QVERIFY(item);
        item->trigger();
        // The profile's values must reach both the settings and the already open dialog's
        // controls.
        QCOMPARE(s.EchoSettings.fWetDryMix, 45.0f);
        QCOMPARE(position(*dialog, "ecwet"), 45);
        // The profile's On line switches echo on, and the open dialog shows this as a checked
        // button.
        QVERIFY(dialog->findChild<QAbstractButton*>(QStringLiteral("SpeedButton3"))->isChecked());
        // If the dialog still held the old values, this move would write them back. The wet value
        // staying at 45 shows the loaded values were kept.
        operate(*dialog, "ecfeed", 20);
        QCOMPARE(s.EchoSettings.fWetDryMix, 45.0f);
        QCOMPARE(s.EchoSettings.fFeedback, 20.0f);
    }

    // Each preset row: save the record, change it, pick the name back; delete.
    void presetRows() {
        std::unique_ptr<TForm1> window = fx_.makeWindow();
        QVERIFY(window);
        EffectSettings& s = window->playout().Effects;
        TFXFrm* dialog = openDialog(*window);
        QVERIFY(dialog);
        for (const EffectRow& row : effectRows()) {
            auto* combo = dialog->findChild<QComboBox*>(QLatin1String(row.combo));
            QVERIFY2(combo, row.combo);
            // Each row moves one control of its tab to its table value, for example rvmix to -30,
            // before saving.
            operate(*dialog, row.control, row.value);
            const EffectSettings saved = s;
            // The preset takes its name from the combo box's edit text when the save button is
            // clicked.
            combo->setEditText(QStringLiteral("Studio A"));
            click(*dialog, row.save);
            QVERIFY2(QFile::exists(presetFile(row.kind, QStringLiteral("Studio A"))), row.combo);
            QVERIFY(combo->findText(QStringLiteral("Studio A")) >= 0);

            // Halving the value, for example -30 to -15, is a real change. The records then differ
            // from the saved ones and the name falls back to "Default".
            operate(*dialog, row.control, row.value / 2);
            QCOMPARE(combo->currentText(), QStringLiteral("Default"));
            QVERIFY(!sameRecords(s, saved));
            // Picking the saved name from the list loads the file back, restoring the records, the
            // control position and the name.
            combo->setCurrentIndex(combo->findText(QStringLiteral("Studio A")));
            QVERIFY2(sameRecords(s, saved), row.combo);
            QCOMPARE(position(*dialog, row.control), row.value);
            QCOMPARE(combo->currentText(), QStringLiteral("Studio A"));
            QCOMPARE(s.*row.preset, std::string("Studio A"));

            // Deleting removes the file and the list entry and leaves the combo box text empty.
            click(*dialog, row.del);
            QVERIFY(!QFile::exists(presetFile(row.kind, QStringLiteral("Studio A"))));
            QCOMPARE(combo->findText(QStringLiteral("Studio A")), -1);
            QCOMPARE(combo->currentText(), QString());
        }
        // Saving, loading and deleting are expected to go without any message box.
        QVERIFY(fx_.boxes().empty());

        // A dialog closed with a preset chosen goes quietly and keeps the settings it loaded.
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("preverb"));
        // A reverb preset named "Kept" is saved from the current settings. rvhf is then moved away
        // and the preset picked again, so it loads something other than 321.
        combo->setEditText(QStringLiteral("Kept"));
        click(*dialog, "SpeedButton9");
        operate(*dialog, "rvhf", 321);
        combo->setCurrentIndex(combo->findText(QStringLiteral("Kept")));
        QVERIFY(position(*dialog, "rvhf") != 321);
        const EffectSettings chosen = s;
        QPointer<TFXFrm> closing = dialog;
        click(*dialog, "Button1");
        QTRY_VERIFY(closing.isNull());
        QVERIFY(sameRecords(s, chosen));
        QCOMPARE(s.ReverbPreset, std::string("Kept"));
    }

    // A damaged preset file is named in a message and changes nothing.
    void damagedPresetChangesNothing() {
        std::unique_ptr<TForm1> window = fx_.makeWindow();
        QVERIFY(window);
        EffectSettings& s = window->playout().Effects;
        TFXFrm* dialog = openDialog(*window);
        QVERIFY(dialog);
        // These moves rename the reverb and gargle presets to "Default". The damaged loads below
        // must not touch them.
        operate(*dialog, "rvmix", -33);
        operate(*dialog, "grate", 77);
        const EffectSettings before = s;
        const struct {
            noctiva::config::PresetKind kind;
            const char* section;
            const char* value;
            const char* combo;
        } damaged[] = {
            {noctiva::config::PresetKind::Reverb, "Reverb", "0000A0C1", "preverb"},  // short
            {noctiva::config::PresetKind::Gargle, "Gargle", "0A000000010000ZZ", "pg"},
            {noctiva::config::PresetKind::Gargle, "Gargle", "0A00000001000000FF", "pg"},
        };
        for (const auto& d : damaged) {
            const QString file = presetFile(d.kind, QStringLiteral("broken"));
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // The file is written with the section and Settings line that a preset stores, holding
            // the damaged value.
            out.write(QStringLiteral("[%1]\r\nSettings=%2\r\n")
                          .arg(QLatin1String(d.section), QLatin1String(d.value))
                          .toLatin1());
            out.close();
            auto* combo = dialog->findChild<QComboBox*>(QLatin1String(d.combo));
            // The text is emptied first so that setting "broken" is a change every time, even when
            // two cases use the same kind. The boxes are cleared so exactly this load's message is
            // counted.
            combo->setEditText(QString());
            fx_.boxes().clear();
            combo->setEditText(QStringLiteral("broken"));
            // Exactly one message box must come from this damaged file.
            QVERIFY2(fx_.boxes().size() == 1, d.value);
            QVERIFY2(sameRecords(s, before), d.value);
            QCOMPARE(position(*dialog, "rvmix"), -33);
            QCOMPARE(position(*dialog, "grate"), 77);
            // The file is removed so the next case writes its own, and no damaged preset stays in
            // the folder.
            QFile::remove(file);
        }
        QCOMPARE(s.ReverbPreset, std::string("Default"));
        QCOMPARE(s.GarglePreset, std::string("Default"));
    }

    // A switched-on effect is heard: the gargle's triangle at 20 Hz pulls the tone on air down
    // to silence twenty times a second, and switching it off gives the steady tone back.
    void switchedEffectChangesTheSound() {
        // The offline backend lets the test pull rendered output directly, with no sound device.
        std::unique_ptr<TForm1> window = fx_.makeWindow(noctiva::audio::Backend::Offline);
        QVERIFY(window);
        FormFixture::fillMaster(*window, fx_.tones());
        auto& playout = window->playout();
        window->lists().master().selectOnly(0);
        playout.aPlay();
        QCOMPARE(playout.CurrentDeck().GetState(), noctiva::engine::kStatePlay);
        TFXFrm* dialog = openDialog(*window);
        QVERIFY(dialog);
        // The rate is set to 20 Hz before the effect is switched on, so the switch is the only
        // change between the measurements.
        operate(*dialog, "grate", 20);
        noctiva::audio::AudioSystem& audio = window->audioContext().Audio();
        const int rate = window->audioContext().Settings().SampleRate;
        // The smallest level over 5 ms windows of 300 ms of output, after 100 ms to settle.
        const auto quietestWindow = [&] {
            // For example, at 48000 Hz this is 19200 frames, or 400 ms. The buffer holds twice
            // that because the output is interleaved stereo.
            const std::size_t frames = static_cast<std::size_t>(rate) * 400 / 1000;
            std::vector<float> out(frames * 2);
            if (!audio.render(out.data(), frames)) {
                // A failed render gives -1, which the dry check below rejects.
                return -1.0;
            }
            // At 48000 Hz the window is 240 frames, or 5 ms. The first window starts at frame
            // 4800, skipping the first 100 ms.
            const std::size_t span = static_cast<std::size_t>(rate) / 200;
            double quietest = 1e9;
            for (std::size_t start = frames / 4; start + span <= frames; start += span) {
                double sum = 0;
                for (std::size_t i = start * 2; i < (start + span) * 2; ++i) {
                    sum += static_cast<double>(out[i]) * out[i];
                }
                // The RMS of one window covers both channels' samples. The quietest window is
                // kept, because the gargle shows up as dips rather than as a lower average.
                quietest = std::min(quietest, std::sqrt(sum / static_cast<double>(span * 2)));
            }
            return quietest;
        };
        // Each call renders the next 400 ms, so dry, wet and again measure successive stretches of
        // the same playback.
        const double dry = quietestWindow();
        QVERIFY2(dry > 0.05, qPrintable(QString::number(dry)));
        // SpeedButton7 is gargle's on button. Its 20 Hz triangle takes the level near zero once
        // every 50 ms, and a 5 ms window catches the dip.
        click(*dialog, "SpeedButton7");
        const double wet = quietestWindow();
        QVERIFY2(wet < dry * 0.2, qPrintable(QStringLiteral("%1 of %2").arg(wet).arg(dry)));
        click(*dialog, "SpeedButton7");
        const double again = quietestWindow();
        // Switching off must bring the quietest window back to at least 80 percent of the dry
        // level.
        QVERIFY2(again > dry * 0.8, qPrintable(QStringLiteral("%1 of %2").arg(again).arg(dry)));
    }

    // Every control the operator can reach says what it is to a screen reader.
    void controlsHaveAccessibleNames() {
        std::unique_ptr<TForm1> window = fx_.makeWindow();
        QVERIFY(window);
        TFXFrm* dialog = openDialog(*window);
        QVERIFY(dialog);
        auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        QVERIFY(tabs);
        QStringList unnamed;
        int examined = 0;
        // Each tab is made current in turn, so the controls on its page are visible to the dialog
        // and get examined.
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            for (QWidget* w : dialog->findChildren<QWidget*>()) {
                // Only buttons, sliders, line edits and combo boxes count as controls here. Labels
                // and containers are skipped.
                const bool control = qobject_cast<QAbstractButton*>(w) != nullptr ||
                                     qobject_cast<QAbstractSlider*>(w) != nullptr ||
                                     qobject_cast<QLineEdit*>(w) != nullptr ||
                                     qobject_cast<QComboBox*>(w) != nullptr;
                if (!control || !w->isVisibleTo(dialog)) {
                    continue;
                }
                // Controls outside the tab pages are visible on every pass, so they are counted
                // and checked once per tab.
                ++examined;
                // queryAccessibleInterface can return null. A control with no interface, or with a
                // blank name, is listed by object name or else by class name.
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
                if (face == nullptr || face->text(QAccessible::Name).trimmed().isEmpty()) {
                    unnamed << (w->objectName().isEmpty()
                                    ? QString::fromUtf8(w->metaObject()->className())
                                    : w->objectName());
                }
            }
        }
        // The count keeps the check from passing on an empty or unshown dialog.
        QVERIFY(examined > 40);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }
};

// QTEST_MAIN builds the application object and runs the private slots as tests. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFxDialog)
#include "test_fx_dialog.moc"

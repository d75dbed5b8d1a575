// The settings dialog and the profile menu, driven as an operator drives them: the dialog opened
// from its action, its controls found by objectName, the profile saved and loaded through the
// menu "Настройки".
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/form1.hpp"
#include "app/fx_dialog.hpp"
#include "app/radio_group.hpp"
#include "app/settings_dialog.hpp"
#include "audio/audio_system.hpp"
#include "support/form_fixture.hpp"

using noctiva::app::TForm1;
using noctiva::app::TfrmSettings;
using noctiva::testing::FormFixture;

namespace {

// Reads the whole file; a file that cannot be opened, including a missing one, gives an empty
// array, so tests that expect nothing written can compare against empty bytes.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, so fixture files such as "Profile/Default.prf" can be written
// into a fresh data folder. Truncates any old content. Succeeds only when the open works and every
// byte is written, so an empty array also counts as success, which the "empty" profile row depends
// on.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Runs `act` on the modal dialog of type T as soon as it is up; `act` closes it.
template <typename T>
void whenModal(std::function<void(T&)> act) {
    // Parented to qApp so the timer outlives this call and keeps polling while the caller sits
    // blocked in the dialog's modal loop.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        // Polls every 10 ms. Until the dialog is up, the active modal widget is null or of another
        // type and the cast yields null, so the timer just fires again.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before `act` runs, so a whenModal armed inside `act` for a nested dialog is
            // the only timer that reacts to that nested dialog.
            poll->stop();
            // deleteLater, because the timer is still executing its own timeout slot here.
            poll->deleteLater();
            act(*dialog);
            // A failed check returns early: the dialog still closes, so the test goes on.
            if (dialog->isVisible()) {
                // Rejecting ends the modal loop, so the action trigger that opened the dialog
                // returns to the test.
                dialog->reject();
            }
        }
    });
    // Starts polling at once; the caller is expected to trigger the dialog straight after.
    poll->start(10);
}

// Chooses a file in an open file dialog as the operator does, by typing its name: a selection
// made by the program can be replaced when the dialog's folder listing arrives.
void typeFileName(QFileDialog& dialog, const QString& path) {
    // Sets the selection through the API first; the typed text below wins if the folder listing
    // replaces this selection.
    dialog.selectFile(path);
    // The line edit is looked up by name and skipped when the dialog has no such child, so only
    // selectFile applies then.
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        name->setText(path);
    }
    // accept is virtual, so this still reaches the file dialog's own accept, which takes the name
    // from the dialog's input.
    static_cast<QDialog&>(dialog).accept();
}

// findChild searches recursively, so controls nested inside tab pages and group boxes are found by
// name alone. The result is null when no child of type T has that name.
template <typename T>
T* child(QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// Builds the button name "group_item"; for example, radio(d, "RadioGroup1", 2) looks up
// "RadioGroup1_2". The temporary Latin-1 array lives until the end of the full expression, so its
// data pointer stays valid for the lookup.
QRadioButton* radio(QObject& dialog, const char* group, int item) {
    return child<QRadioButton>(
        dialog, QStringLiteral("%1_%2").arg(QLatin1String(group)).arg(item).toLatin1().constData());
}

// Scans items 0 to 3 only and returns the first checked one. It returns -1 when none is checked or
// the buttons do not exist; unlistedStoredValuesAreKept relies on that -1.
int checkedItem(QObject& dialog, const char* group) {
    // Four items is the most any group here is asked about; indexes above 3 are never inspected.
    for (int item = 0; item < 4; ++item) {
        if (QRadioButton* button = radio(dialog, group, item);
            button != nullptr && button->isChecked()) {
            return item;
        }
    }
    return -1;
}

// Presses the button named "Button1" with a real mouse click, so the dialog's click handling runs
// as it does for an operator. This is the button whose text is "ОК".
void clickOk(TfrmSettings& d) {
    QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
}
// Presses "Button3", the button every test uses to leave the dialog without applying anything.
void clickCancel(TfrmSettings& d) {
    QTest::mouseClick(child<QPushButton>(d, "Button3"), Qt::LeftButton);
}

}  // namespace

// The fixture is set up once for the class and reset before each test. Each test slot builds its
// own window through makeWindow and closes it at the end.
class TestSettings : public QObject {
    Q_OBJECT

  private:
    // Shared fixture: it supplies the data folder, the window options and the recorded message
    // boxes checked by the tests.
    FormFixture fx_;
    // Each priority the window asks to apply, in call order. init clears it, so an empty vector
    // means no priority was applied during the current test.
    std::vector<int> priorities_;

    // Joins the data folder and the relative name without adding a separator, the same way the
    // expected message in unwritableSystemIniIsReported does, for example dataFolder() +
    // "system.ini".
    QString file(const char* relative) const {
        return QString::fromStdString(fx_.dataFolder()) + QLatin1String(relative);
    }

    // A window whose priority changes are recorded instead of made.
    std::unique_ptr<TForm1> makeWindow() {
        // Copies the fixture's options and replaces only applyPriority. The replacement records
        // the value and always reports 0, so no real process priority is changed.
        noctiva::app::FormOptions options = fx_.options();
        options.applyPriority = [this](int priority) {
            priorities_.push_back(priority);
            return 0;
        };
        // The window takes the options by move; the lambda's captured `this` ties it to this test
        // object, which outlives every window.
        auto window = std::make_unique<TForm1>(std::move(options));
        window->show();
        // Waits up to 5 s for startup. On timeout it returns null, so each test's QVERIFY(window)
        // stops before it touches a half-started window.
        if (!QTest::qWaitFor([&] { return window->startupDone(); }, 5000)) {
            return nullptr;
        }
        return window;
    }

    // Opens the dialog through "Настройки..." and runs `act` on it (`act` closes it).
    static void withSettings(TForm1& window, std::function<void(TfrmSettings&)> act) {
        // The poll must be armed before the trigger, because trigger does not return until the
        // modal dialog has closed.
        whenModal<TfrmSettings>(std::move(act));
        FormFixture::find<QAction>(window, "aSettings")->trigger();
    }

    // Triggers a menu command that opens the profile save dialog, and saves as `path`.
    static void saveProfileAs(TForm1& window, const char* action, const QString& path) {
        // Checks that the dialog opens in the "Profile" folder with "prf" as the default suffix.
        // That is why typing ".../Profile/Evening" yields "Evening.prf".
        whenModal<QFileDialog>([path](QFileDialog& d) {
            QCOMPARE(d.directory().dirName(), QStringLiteral("Profile"));
            QCOMPARE(d.defaultSuffix(), QStringLiteral("prf"));
            typeFileName(d, path);
        });
        FormFixture::find<QAction>(window, action)->trigger();
    }

    // Matches the caption exactly, for example "Evening" for the item created by saving
    // "Evening.prf". Returns null when no item of the load menu has that text.
    static QAction* profileItem(TForm1& window, const QString& caption) {
        for (QAction* item : FormFixture::find<QMenu>(window, "mLoadProfile")->actions()) {
            if (item->text() == caption) {
                return item;
            }
        }
        return nullptr;
    }

    // Every widget that shows a setting the profile holds, as "name=value" lines: the side
    // panel's equaliser, mix points and schedule switch, the menus' check items and the values
    // the settings dialog shows.
    static QStringList profileWidgets(TForm1& window) {
        // The lines come out in a fixed traversal order, so two snapshots taken at different times
        // can be compared as whole lists with QCOMPARE.
        QStringList out;
        // Ten equaliser bands, named TrackBar0 through TrackBar9.
        for (int band = 0; band < 10; ++band) {
            const QString name = QStringLiteral("TrackBar%1").arg(band);
            out << name + QLatin1Char('=') +
                       QString::number(window.findChild<QSlider*>(name)->value());
        }
        for (const char* name : {"SpeedButton1", "cbSchedule"}) {
            out << QLatin1String(name) + QLatin1Char('=') +
                       QString::number(
                           FormFixture::find<QAbstractButton>(window, name)->isChecked());
        }
        out << QStringLiteral("Gain=%1").arg(FormFixture::find<QSlider>(window, "Gain")->value());
        for (const char* name : {"eq_preset", "cr_preset"}) {
            out << QLatin1String(name) + QLatin1Char('=') +
                       FormFixture::find<QComboBox>(window, name)->currentText();
        }
        for (const char* group : {"gbMusic", "gbAdvert", "gbJingle"}) {
            auto* box = FormFixture::find<QGroupBox>(window, group);
            // Uses the displayed text, so values are compared at the precision the spin box shows.
            for (QDoubleSpinBox* spin : box->findChildren<QDoubleSpinBox*>()) {
                out << spin->objectName() + QLatin1Char('=') + spin->text();
            }
            for (QCheckBox* check : box->findChildren<QCheckBox*>()) {
                // A check box is keyed by its group's name plus its caption, so boxes with the
                // same caption in different groups get distinct lines.
                out << QLatin1String(group) + check->text() + QLatin1Char('=') +
                           QString::number(check->isChecked());
            }
        }
        for (const char* name : {"cbCenterList", "brOneTrack"}) {
            out << QLatin1String(name) + QLatin1Char('=') +
                       QString::number(FormFixture::find<QAction>(window, name)->isChecked());
        }
        // The effects: every bar and switch of an effects dialog opened on them.
        window.showEffectsDialog();
        // The effects dialog is looked up among the window's children after showEffectsDialog. If
        // none is found, no "fx." lines are added.
        if (noctiva::app::TFXFrm* fx = window.findChild<noctiva::app::TFXFrm*>()) {
            for (QSlider* bar : fx->findChildren<QSlider*>()) {
                out << QStringLiteral("fx.") + bar->objectName() + QLatin1Char('=') +
                           QString::number(bar->value());
            }
            for (QAbstractButton* button : fx->findChildren<QAbstractButton*>()) {
                // Only named, checkable buttons count. Plain push buttons and unnamed parts are
                // left out, so the snapshot does not change with them.
                if (button->isCheckable() && !button->objectName().isEmpty()) {
                    out << QStringLiteral("fx.") + button->objectName() + QLatin1Char('=') +
                               QString::number(button->isChecked());
                }
            }
            for (auto* group : fx->findChildren<noctiva::app::RadioGroup*>()) {
                out << QStringLiteral("fx.") + group->objectName() + QLatin1Char('=') +
                           QString::number(group->itemIndex());
            }
            // Deleted after reading so it does not stay among the window's children.
            delete fx;
        }
        // The dialog's values are read and then left by cancel, so taking a snapshot copies and
        // writes no setting.
        withSettings(window, [&out](TfrmSettings& d) {
            for (QLineEdit* edit : d.findChildren<QLineEdit*>()) {
                out << edit->objectName() + QLatin1Char('=') + edit->text();
            }
            for (QAbstractButton* button : d.findChildren<QAbstractButton*>()) {
                if (button->isCheckable()) {
                    out << button->objectName() + QLatin1Char('=') +
                               QString::number(button->isChecked());
                }
            }
            // The time slider is neither a line edit nor a button, so it is added on its own.
            out << QStringLiteral("tbTime=%1").arg(child<QSlider>(d, "tbTime")->value());
            clickCancel(d);
        });
        return out;
    }

    // Moves every profile widget away from where it is; `variant` picks one of two sets.
    static void changeProfileWidgets(TForm1& window, int variant) {
        // Variant 0 gives bands the values -5 to 4 (band - 5); variant 1 gives 7 down to -2 (7 -
        // band). Every band therefore differs between the two sets.
        for (int band = 0; band < 10; ++band) {
            window.findChild<QSlider*>(QStringLiteral("TrackBar%1").arg(band))
                ->setValue(variant == 0 ? band - 5 : 7 - band);
        }
        FormFixture::find<QAbstractButton>(window, "SpeedButton1")->setChecked(variant != 0);
        FormFixture::find<QAbstractButton>(window, "cbSchedule")->setChecked(variant == 0);
        FormFixture::find<QSlider>(window, "Gain")->setValue(variant == 0 ? -12 : 7);
        // The value runs on across all three groups, growing by 0.7 for each spin box. For variant
        // 0 that is 1.5, 2.2, 2.9 and so on, so every box gets its own value.
        double value = variant == 0 ? 1.5 : 4.2;
        for (const char* group : {"gbMusic", "gbAdvert", "gbJingle"}) {
            auto* box = FormFixture::find<QGroupBox>(window, group);
            for (QDoubleSpinBox* spin : box->findChildren<QDoubleSpinBox*>()) {
                spin->setValue(value);
                value += 0.7;
            }
            // Check boxes alternate within each group. They start checked for variant 0 and
            // unchecked for variant 1, so each box flips between the variants.
            bool on = variant == 0;
            for (QCheckBox* check : box->findChildren<QCheckBox*>()) {
                check->setChecked(on);
                on = !on;
            }
        }
        FormFixture::find<QAction>(window, "cbCenterList")->setChecked(variant == 0);
        FormFixture::find<QAction>(window, "brOneTrack")->setChecked(variant != 0);
        window.showEffectsDialog();
        if (noctiva::app::TFXFrm* fx = window.findChild<noctiva::app::TFXFrm*>()) {
            int k = 0;
            for (QSlider* bar : fx->findChildren<QSlider*>()) {
                // Inside the range, away from its ends, different for each bar and variant.
                const int span = bar->maximum() - bar->minimum();
                // The fraction runs from 2/8 to 6/8 of the span. For example, on a 0..100 bar with
                // k = 1 and variant 0, n = 2 + 1 % 5 = 3, giving 300 / 8 = 37. Multiplying before
                // dividing keeps integer precision. Adding 3 per variant shifts every bar to a
                // different fraction.
                bar->setValue(bar->minimum() + span * (2 + (k++ + variant * 3) % 5) / 8);
            }
            for (auto* group : fx->findChildren<noctiva::app::RadioGroup*>()) {
                // Variant 0 picks item 1 and variant 1 picks item 2, wrapping by the item count.
                // For example, a two-item group gets 2 % 2 = 0.
                group->setItemIndex((variant + 1) % group->count());
            }
            for (const char* name :
                 {"SpeedButton11", "SpeedButton2", "SpeedButton3", "SpeedButton7"}) {
                // Each switch is looked up by name and skipped if the effects dialog has no button
                // with that name.
                if (auto* on = fx->findChild<QAbstractButton*>(QLatin1String(name))) {
                    on->setChecked(variant == 0);
                }
            }
            delete fx;
        }
        // Text fields, check boxes, the interval and the quiet action all get values tied to the
        // variant, then "ОК" copies them.
        withSettings(window, [variant](TfrmSettings& d) {
            const QString tag = variant == 0 ? QStringLiteral("вечер") : QStringLiteral("утро");
            child<QLineEdit>(d, "edAdvert")->setText(QStringLiteral("реклама-") + tag);
            child<QLineEdit>(d, "edJingl")->setText(QStringLiteral("джингл-") + tag);
            child<QLineEdit>(d, "edDefVault")->setText(QStringLiteral("/srv/") + tag + ".dfs");
            child<QLineEdit>(d, "edList")->setText(QStringLiteral("/lists/") + tag + ".m3u");
            child<QCheckBox>(d, "autotag")->setChecked(variant == 0);
            child<QCheckBox>(d, "cbReport")->setChecked(variant != 0);
            child<QCheckBox>(d, "cbQuiet")->setChecked(variant == 0);
            child<QSlider>(d, "tbTime")->setValue(variant == 0 ? 45 : 300);
            // Variant 0 chooses RadioButton3 and variant 1 chooses RadioButton2. By the cases in
            // eachControlChangesItsSetting, these are quiet actions 3 and 2.
            child<QRadioButton>(d, variant == 0 ? "RadioButton3" : "RadioButton2")
                ->setChecked(true);
            clickOk(d);
        });
    }

  private slots:
    // Sets the fixture up once for the whole class; a failure here stops every test.
    void initTestCase() { QVERIFY(fx_.setUp(0)); }

    // Runs before each test slot.
    void init() {
        fx_.reset();
        // Cleared so that each test sees only the priority calls its own window makes.
        priorities_.clear();
    }

    // The dialog as it opens: caption, tabs, the fixed lists and ranges, a page added later,
    // and a name for every control a screen reader meets.
    void dialogOpensFromItsAction() {
        auto window = makeWindow();
        QVERIFY(window);
        QVERIFY(FormFixture::find<QAction>(*window, "aSettings")->isEnabled());
        // Proves the callback actually ran. If the dialog never became modal, the checks inside
        // would silently not happen.
        bool seen = false;
        withSettings(*window, [&seen](TfrmSettings& d) {
            seen = true;
            QCOMPARE(d.windowTitle(), QStringLiteral("Настройки"));
            auto* tabs = child<QTabWidget>(d, "PageControl1");
            QStringList titles;
            for (int i = 0; i < tabs->count(); ++i) {
                titles << tabs->tabText(i);
            }
            QCOMPARE(titles,
                     QStringList({QStringLiteral("Общие"), QStringLiteral("Линейный вход"),
                                  QStringLiteral("Отчет"), QStringLiteral("Детектор тишины"),
                                  QStringLiteral("Выход"), QStringLiteral("Устройства"),
                                  QStringLiteral("Вещание"), QStringLiteral("Громкость"),
                                  QStringLiteral("Интеграция")}));
            // The window adds the device and streaming pages.
            QVERIFY(tabs->widget(5)->findChild<QComboBox*>(QStringLiteral("cbOutputDevice")));
            // Indexes 5 and 6 are the "Устройства" and "Вещание" tabs, in the order of the list
            // above.
            QVERIFY(tabs->widget(6)->findChild<QCheckBox*>(QStringLiteral("cbStream")));
            // Created without a parent; addPage must reparent it into the tab widget.
            auto* extra = new QWidget;
            d.addPage(extra, QStringLiteral("Ещё"));
            QCOMPARE(tabs->tabText(tabs->count() - 1), QStringLiteral("Ещё"));
            // A tab page's parent is the tab widget's internal stack, and that stack's parent is
            // the tab widget itself.
            QCOMPARE(extra->parentWidget()->parentWidget(), tabs);

            auto* rates = child<QComboBox>(d, "ComboBox1");
            // Three sample rates, the last being 96000.
            QCOMPARE(rates->count(), 3);
            QCOMPARE(rates->itemText(2), QStringLiteral("96000"));
            auto* time = child<QSlider>(d, "tbTime");
            // The quiet interval runs from 1 to 600 and is shown in minutes and seconds (600 reads
            // "10 m 00 s").
            QCOMPARE(time->minimum(), 1);
            QCOMPARE(time->maximum(), 600);
            QVERIFY(child<QPushButton>(d, "Button1")->isDefault());
            QCOMPARE(child<QPushButton>(d, "Button1")->text(), QStringLiteral("ОК"));
            QCOMPARE(child<QRadioButton>(d, "RadioButton3")->text(),
                     QStringLiteral("Загрузить  аварийный плейлист"));

            QStringList unnamed;
            for (int i = 0; i < tabs->count(); ++i) {
                // Each page is made current before its controls are checked.
                tabs->setCurrentIndex(i);
                for (QWidget* w : tabs->widget(i)->findChildren<QWidget*>()) {
                    // Only interactive kinds count: buttons, sliders, line edits and combo boxes.
                    // Labels and containers are not required to have a name.
                    const bool control = qobject_cast<QAbstractButton*>(w) != nullptr ||
                                         qobject_cast<QAbstractSlider*>(w) != nullptr ||
                                         qobject_cast<QLineEdit*>(w) != nullptr ||
                                         qobject_cast<QComboBox*>(w) != nullptr;
                    // A control fails if it has no accessible interface or its accessible name is
                    // blank after trimming. Its objectName is collected for the failure message.
                    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
                    if (control &&
                        (face == nullptr || face->text(QAccessible::Name).trimmed().isEmpty())) {
                        unnamed << w->objectName();
                    }
                }
            }
            // The message lists every unnamed control at once, not just the first.
            QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
            clickCancel(d);
        });
        QVERIFY(seen);
        // Closed and freed when it returns.
        QVERIFY(window->findChildren<TfrmSettings*>().isEmpty());
        window->close();
    }

    // Each control against the setting it changes on "ОК", and back: opened again, the dialog
    // shows the stored value.
    void eachControlChangesItsSetting() {
        auto window = makeWindow();
        QVERIFY(window);
        // References into the window's objects; they stay valid for as long as the window lives.
        noctiva::automation::Playout& core = window->playout();
        noctiva::engine::AudioContext& audio = window->audioContext();
        // A case has four parts: the control's name, which is used in failure messages; an edit
        // applied before "ОК"; a check on program state after "ОК"; and a check on the dialog when
        // it is opened again.
        struct Case {
            const char* control;
            std::function<void(TfrmSettings&)> change;
            std::function<bool()> changed;
            std::function<bool(TfrmSettings&)> shown;
        };
        // The cases run in order on one window, so each sees the effects of those before it. For
        // example, RadioButton1 runs last of the three quiet actions and sets action 1 after 2 and
        // 3.
        const std::vector<Case> cases = {
            {"edAdvert", [](TfrmSettings& d) { child<QLineEdit>(d, "edAdvert")->setText("промо"); },
             [&] { return core.ID_A == "промо"; },
             [](TfrmSettings& d) { return child<QLineEdit>(d, "edAdvert")->text() == "промо"; }},
            {"edJingl", [](TfrmSettings& d) { child<QLineEdit>(d, "edJingl")->setText("отбивка"); },
             [&] { return core.ID_J == "отбивка"; },
             [](TfrmSettings& d) { return child<QLineEdit>(d, "edJingl")->text() == "отбивка"; }},
            {"edDefVault",
             [](TfrmSettings& d) { child<QLineEdit>(d, "edDefVault")->setText("/srv/Base.dfs"); },
             [] {
                 return true;
             },  // held by the profile: shown again below, saved in the round trip
             [](TfrmSettings& d) {
                 return child<QLineEdit>(d, "edDefVault")->text() == "/srv/Base.dfs";
             }},
            {"autotag", [](TfrmSettings& d) { child<QCheckBox>(d, "autotag")->setChecked(true); },
             [&] { return core.AutoupdateTag; },
             [](TfrmSettings& d) { return child<QCheckBox>(d, "autotag")->isChecked(); }},
            {"cbReport",
             [](TfrmSettings& d) { child<QCheckBox>(d, "cbReport")->setChecked(false); },
             [&] { return !core.Report; },
             [](TfrmSettings& d) { return !child<QCheckBox>(d, "cbReport")->isChecked(); }},
            {"cbQuiet", [](TfrmSettings& d) { child<QCheckBox>(d, "cbQuiet")->setChecked(true); },
             [&] { return core.Quiet.QuietOn; },
             [](TfrmSettings& d) { return child<QCheckBox>(d, "cbQuiet")->isChecked(); }},
            {"tbTime", [](TfrmSettings& d) { child<QSlider>(d, "tbTime")->setValue(600); },
             [&] { return core.Quiet.QuietInterval == 600; },
             [](TfrmSettings& d) {
                 // 600 s is shown as "10 m 00 s" in the label next to the slider.
                 return child<QLabel>(d, "Label5")->text() == QStringLiteral("10 m 00 s");
             }},
            {"RadioButton2",
             [](TfrmSettings& d) { child<QRadioButton>(d, "RadioButton2")->setChecked(true); },
             [&] { return core.Quiet.QuietAction == 2; },
             [](TfrmSettings& d) { return child<QRadioButton>(d, "RadioButton2")->isChecked(); }},
            {"RadioButton3",
             [](TfrmSettings& d) { child<QRadioButton>(d, "RadioButton3")->setChecked(true); },
             [&] { return core.Quiet.QuietAction == 3; },
             [](TfrmSettings& d) { return child<QRadioButton>(d, "RadioButton3")->isChecked(); }},
            {"RadioButton1",
             [](TfrmSettings& d) { child<QRadioButton>(d, "RadioButton1")->setChecked(true); },
             [&] { return core.Quiet.QuietAction == 1; },
             [](TfrmSettings& d) { return child<QRadioButton>(d, "RadioButton1")->isChecked(); }},
            {"edList",
             [](TfrmSettings& d) { child<QLineEdit>(d, "edList")->setText("/lists/sos.m3u"); },
             [&] { return core.Quiet.QuietList == "/lists/sos.m3u"; },
             [](TfrmSettings& d) {
                 return child<QLineEdit>(d, "edList")->text() == "/lists/sos.m3u";
             }},
            {"RadioGroup1", [](TfrmSettings& d) { radio(d, "RadioGroup1", 2)->setChecked(true); },
             [&] {
                 // Priority item 2 must be stored in the audio settings and also be the last value
                 // handed to applyPriority.
                 return audio.Settings().Priority == 2 && !priorities_.empty() &&
                        priorities_.back() == 2;
             },
             [](TfrmSettings& d) { return checkedItem(d, "RadioGroup1") == 2; }},
            {"RadioGroup2", [](TfrmSettings& d) { radio(d, "RadioGroup2", 0)->setChecked(true); },
             [&] { return audio.Settings().Resolution == 8; },
             [](TfrmSettings& d) { return checkedItem(d, "RadioGroup2") == 0; }},
            {"RadioGroup3", [](TfrmSettings& d) { radio(d, "RadioGroup3", 1)->setChecked(true); },
             [&] {
                 // Item 1 of the curve group must set the flag and also switch the live volume
                 // curve to logarithmic.
                 return audio.Settings().Lg &&
                        audio.Audio().volumeCurve() == noctiva::audio::VolumeCurve::Logarithmic;
             },
             [](TfrmSettings& d) { return checkedItem(d, "RadioGroup3") == 1; }},
            {"ComboBox1",
             [](TfrmSettings& d) { child<QComboBox>(d, "ComboBox1")->setCurrentIndex(1); },
             // Stored for the next start; the device keeps its rate until then.
             [&] { return audio.Settings().SampleRate == 44100; },
             [](TfrmSettings& d) { return child<QComboBox>(d, "ComboBox1")->currentIndex() == 0; }},
        };
        // Each case opens the dialog and applies its change with "ОК", then checks the program
        // state. It then reopens the dialog, checks what is shown and leaves with cancel.
        for (const Case& c : cases) {
            withSettings(*window, [&c](TfrmSettings& d) {
                c.change(d);
                clickOk(d);
            });
            // The control's name in the message tells which case failed.
            QVERIFY2(c.changed(), c.control);
            bool shown = false;
            withSettings(*window, [&c, &shown](TfrmSettings& d) {
                shown = c.shown(d);
                clickCancel(d);
            });
            QVERIFY2(shown, c.control);
        }
        // "system.ini" holds the output choices (the new rate for the next start).
        QCOMPARE(readBytes(file("system.ini")),
                 QByteArray("[Options]\r\nSampleRate=48000\r\nPriority=2\r\nLg=1\r\n"
                            "Resolution=8\r\n"));
        window->close();
    }

    // The dialog shows what is in force when it opens: the stored output settings and the
    // loaded profile.
    void dialogShowsStoredValues() {
        // Written before the window starts, so the output settings are read from this file at
        // startup.
        QVERIFY(
            writeBytes(file("system.ini"),
                       "[Options]\r\nSampleRate=96000\r\nPriority=3\r\nLg=1\r\nResolution=32\r\n"));
        // Startup loads this default profile: quiet detection, a few options and one jingle path.
        // It has no ID_J and no DefVault key.
        QVERIFY(
            writeBytes(file("Profile/Default.prf"),
                       "[QuietDetection]\r\nOn=1\r\nInterval=125\r\nAction=3\r\nList=/l/a.m3u\r\n"
                       "[Options]\r\nReport=0\r\nID_A=promo\r\nAutoupdateTag=1\r\n"
                       "[Jingles]\r\nPath1=/j/intro.mp3\r\n"));
        auto window = makeWindow();
        QVERIFY(window);
        // With no DefVault in the profile, the dialog is expected to show the data folder's
        // "Database/Vault.dfs".
        const std::string vault = fx_.dataFolder() + "Database/Vault.dfs";
        withSettings(*window, [&vault](TfrmSettings& d) {
            // Priority=3 selects item 3, whose text is "Realtime".
            QCOMPARE(checkedItem(d, "RadioGroup1"), 3);
            QCOMPARE(radio(d, "RadioGroup1", 3)->text(), QStringLiteral("Realtime"));
            QCOMPARE(child<QComboBox>(d, "ComboBox1")->currentText(), QStringLiteral("96000"));
            // Resolution=32 selects item 2. In eachControlChangesItsSetting, item 0 stands for
            // resolution 8.
            QCOMPARE(checkedItem(d, "RadioGroup2"), 2);
            QCOMPARE(checkedItem(d, "RadioGroup3"), 1);
            QVERIFY(child<QCheckBox>(d, "cbQuiet")->isChecked());
            // Interval=125 is shown as "02 m 05 s", because 125 = 2 × 60 + 5.
            QCOMPARE(child<QSlider>(d, "tbTime")->value(), 125);
            QCOMPARE(child<QLabel>(d, "Label5")->text(), QStringLiteral("02 m 05 s"));
            QVERIFY(child<QRadioButton>(d, "RadioButton3")->isChecked());
            QCOMPARE(child<QLineEdit>(d, "edList")->text(), QStringLiteral("/l/a.m3u"));
            QVERIFY(!child<QCheckBox>(d, "cbReport")->isChecked());
            QVERIFY(child<QCheckBox>(d, "autotag")->isChecked());
            QCOMPARE(child<QLineEdit>(d, "edAdvert")->text(), QStringLiteral("promo"));
            // The profile has no ID_J key, so the jingle field keeps the text the test expects
            // when nothing is stored.
            QCOMPARE(child<QLineEdit>(d, "edJingl")->text(), QStringLiteral("джингл"));
            QCOMPARE(child<QLineEdit>(d, "edDefVault")->text(), QString::fromStdString(vault));
            // The label follows the slider at once, before "ОК": 59 gives "00 m 59 s".
            child<QSlider>(d, "tbTime")->setValue(59);
            QCOMPARE(child<QLabel>(d, "Label5")->text(), QStringLiteral("00 m 59 s"));
            clickCancel(d);
        });
        // The jingle items name their slot and file.
        QCOMPARE(FormFixture::find<QAction>(*window, "jin1")->text(),
                 QStringLiteral("1 /j/intro.mp3"));
        // A slot with no file shows its number followed by a space.
        QCOMPARE(FormFixture::find<QAction>(*window, "jin2")->text(), QStringLiteral("2 "));
        window->close();
    }

    // "Открыть..." and "Выбрать..." fill their fields from an open dialog of the right kind.
    void fileButtonsFillTheirFields() {
        auto window = makeWindow();
        QVERIFY(window);
        // The base path without a suffix; the dialogs add the suffix.
        const QString chosen = fx_.path() + QStringLiteral("/sos");
        // Both dialogs open existing files only.
        for (const char* suffix : {".m3u", ".dfs"}) {
            QFile made(chosen + QLatin1String(suffix));
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
        withSettings(*window, [&chosen](TfrmSettings& d) {
            // Each row gives the button, the field it fills, the only name filter its dialog must
            // offer and the suffix expected in the result.
            for (const auto& [button, edit, filter, suffix] :
                 {std::tuple{"Button4", "edList", "M3U Playlist (*.m3u)", "m3u"},
                  std::tuple{"Button2", "edDefVault", "Database files (*.dfs)", "dfs"}}) {
                // Armed from inside the settings callback just before the click, since the
                // settings dialog's own poll has already stopped. `filter` is copied into a new
                // capture because a structured binding cannot be captured directly in C++17.
                whenModal<QFileDialog>([&chosen, filter = filter](QFileDialog& f) {
                    QCOMPARE(f.nameFilters(), QStringList{QString::fromLatin1(filter)});
                    typeFileName(f, chosen);
                });
                QTest::mouseClick(child<QPushButton>(d, button), Qt::LeftButton);
                // The name typed without a suffix comes back with the filter's suffix; for
                // example, ".../sos" becomes ".../sos.m3u".
                QCOMPARE(child<QLineEdit>(d, edit)->text(),
                         chosen + QLatin1Char('.') + QLatin1String(suffix));
            }
            clickCancel(d);
        });
        window->close();
    }

    // A stored rate or resolution that no item stands for is shown as none chosen and kept as
    // it is by "ОК", not replaced by an empty or made-up value.
    void unlistedStoredValuesAreKept() {
        // 22050 is not one of the three listed rates, and 24 is not a resolution any item stands
        // for.
        QVERIFY(
            writeBytes(file("system.ini"),
                       "[Options]\r\nSampleRate=22050\r\nPriority=1\r\nLg=0\r\nResolution=24\r\n"));
        auto window = makeWindow();
        QVERIFY(window);
        withSettings(*window, [](TfrmSettings& d) {
            // No item is selected rather than a wrong one.
            QCOMPARE(child<QComboBox>(d, "ComboBox1")->currentIndex(), -1);
            QCOMPARE(checkedItem(d, "RadioGroup2"), -1);
            clickOk(d);
        });
        // After "ОК" the file still holds exactly the values that had no item.
        QCOMPARE(readBytes(file("system.ini")),
                 QByteArray("[Options]\r\nSampleRate=22050\r\nPriority=1\r\nLg=0\r\n"
                            "Resolution=24\r\n"));
        // No message box was shown either.
        QVERIFY(fx_.boxes().empty());
        window->close();
    }

    // "Отмена" copies and writes nothing, however much was changed.
    void cancelChangesNothing() {
        auto window = makeWindow();
        QVERIFY(window);
        noctiva::automation::Playout& core = window->playout();
        // Snapshots taken before the dialog opens, to compare against after cancel.
        const std::string idA = core.ID_A;
        const bool report = core.Report;
        withSettings(*window, [](TfrmSettings& d) {
            child<QLineEdit>(d, "edAdvert")->setText("другое");
            child<QCheckBox>(d, "cbReport")->toggle();
            child<QSlider>(d, "tbTime")->setValue(7);
            radio(d, "RadioGroup1", 0)->setChecked(true);
            radio(d, "RadioGroup3", 1)->setChecked(true);
            clickCancel(d);
        });
        QCOMPARE(core.ID_A, idA);
        QCOMPARE(core.Report, report);
        // 120 is the interval the window starts with when nothing is stored.
        QCOMPARE(core.Quiet.QuietInterval, 120);
        // No priority was applied, even though a different priority item was chosen.
        QVERIFY(priorities_.empty());
        QVERIFY(!window->audioContext().Settings().Lg);
        // No "system.ini" was created.
        QVERIFY(!QFile::exists(file("system.ini")));
        QVERIFY(fx_.boxes().empty());
        window->close();
    }

    // A changed sample rate is announced as needing a restart, whether the dialog closes by
    // "ОК" or "Отмена"; an unchanged one is not.
    void restartMessage_data() {
        // `ok` says whether the dialog is left by "ОК", `rate` is the rate index it ends on, and
        // `message` says whether the restart message is expected.
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("message");
        QTest::newRow("ОК, new rate") << true << 2 << true;
        QTest::newRow("Отмена, new rate") << false << 1 << true;
        QTest::newRow("ОК, same rate") << true << 0 << false;
        QTest::newRow("Отмена, same rate") << false << 0 << false;
    }
    void restartMessage() {
        QFETCH(bool, ok);
        QFETCH(int, rate);
        QFETCH(bool, message);
        auto window = makeWindow();
        QVERIFY(window);
        withSettings(*window, [ok, rate](TfrmSettings& d) {
            auto* rates = child<QComboBox>(d, "ComboBox1");
            // Away and back counts as no change.
            rates->setCurrentIndex(rate == 0 ? 1 : rate);
            rates->setCurrentIndex(rate);
            // Closes with the button the row chooses.
            ok ? clickOk(d) : clickCancel(d);
        });
        const std::vector<std::string> expected =
            message
                ? std::vector<std::string>{": Настройки вступят в силу после перезапуска программы"}
                : std::vector<std::string>{};
        // The recorded boxes must be exactly this list, so an unchanged rate must produce no
        // message at all.
        QCOMPARE(fx_.boxes(), expected);
        window->close();
    }

    // The integration page: off by default, its choice written to its own section on "ОК" and in
    // force at once (the next start writes the now-playing files), nothing written on "Отмена".
    void integrationPageWritesItsSectionAndTakesEffect() {
        auto window = makeWindow();
        QVERIFY(window);
        withSettings(*window, [](TfrmSettings& d) {
            // All three integration switches exist, start unchecked and carry an accessible name.
            for (const char* name : {"cbNowPlaying", "cbMpris", "cbResume"}) {
                auto* box = child<QCheckBox>(d, name);
                QVERIFY(box != nullptr);
                QVERIFY(!box->isChecked());
                QVERIFY(!box->accessibleName().isEmpty());
            }
            child<QCheckBox>(d, "cbResume")->setChecked(true);
            // Checked and then cancelled, so nothing may be written.
            clickCancel(d);
        });
        // Cancel wrote no "system.ini".
        QVERIFY(!QFile::exists(file("system.ini")));
        withSettings(*window, [](TfrmSettings& d) {
            child<QCheckBox>(d, "cbNowPlaying")->setChecked(true);
            clickOk(d);
        });
        // The chosen switch and the two others are written as explicit values in an [Integration]
        // section.
        QVERIFY(readBytes(file("system.ini"))
                    .contains("[Integration]\r\nNowPlaying=1\r\nMpris=0\r\nResumeWithoutAsking=0"));
        const std::vector<QString> tones{fx_.path() + "/first.wav", fx_.path() + "/second.wav"};
        for (const QString& tone : tones) {
            QVERIFY(noctiva::testing::makeTone(tone, 1.0, 440));
        }
        // Two tones are put in the master list, the first is highlighted and playback starts
        // through the playout.
        FormFixture::fillMaster(*window, tones);
        window->lists().master().setHighlighted(0);
        window->playout().aPlay();
        // Polls until the now-playing file lists the two tracks by base name, in list order.
        QTRY_COMPARE(readBytes(file("NowPlaying.txt")), QByteArray("first\nsecond\n"));
        window->close();
    }

    // "system.ini" keeps every key and section the dialog does not write, byte for byte.
    void systemIniKeepsForeignKeys() {
        // A comment line, a key the dialog does not own, a blank line and a whole foreign section.
        QVERIFY(writeBytes(file("system.ini"),
                           "; studio 2\r\n[Options]\r\nCDDevice=/dev/sr1\r\nLg=0\r\n\r\n"
                           "[Вещание]\r\nПоток=эфир\r\n"));
        auto window = makeWindow();
        QVERIFY(window);
        withSettings(*window, [](TfrmSettings& d) {
            radio(d, "RadioGroup3", 1)->setChecked(true);
            clickOk(d);
        });
        // The foreign section was written as UTF-8 and stays so.
        const QByteArray expected =
            "; studio 2\r\n[Options]\r\nCDDevice=/dev/sr1\r\nLg=1\r\nSampleRate=44100\r\n"
            "Priority=1\r\nResolution=16\r\n\r\n[Вещание]\r\nПоток=эфир\r\n";
        // Lg is changed in place. The dialog's other keys are added after the existing [Options]
        // keys, before the blank line, and everything else stays byte for byte.
        QCOMPARE(readBytes(file("system.ini")), expected);
        window->close();
    }

    // A "system.ini" that cannot be written: the message names it, the file stays as it was,
    // nothing of the output choices is put in force and no restart is promised. The general
    // options were copied before and hold.
    void unwritableSystemIniIsReported() {
        const QByteArray before("[Options]\r\nSampleRate=44100\r\nLg=0\r\n");
        QVERIFY(writeBytes(file("system.ini"), before));
        // Only the owner's read permission remains, so the dialog cannot write the file.
        QVERIFY(QFile::setPermissions(file("system.ini"), QFileDevice::ReadOwner));
        auto window = makeWindow();
        QVERIFY(window);
        withSettings(*window, [](TfrmSettings& d) {
            child<QLineEdit>(d, "edJingl")->setText("отбивка");
            radio(d, "RadioGroup3", 1)->setChecked(true);
            radio(d, "RadioGroup1", 2)->setChecked(true);
            child<QComboBox>(d, "ComboBox1")->setCurrentIndex(1);
            clickOk(d);
        });
        // Exactly one message, naming the full path of the file.
        QCOMPARE(fx_.boxes(), std::vector<std::string>{"Error: Unable to write to " +
                                                       fx_.dataFolder() + "system.ini"});
        QCOMPARE(readBytes(file("system.ini")), before);
        QVERIFY(priorities_.empty());
        QVERIFY(!window->audioContext().Settings().Lg);
        // The jingle text, a general option, was applied even though writing the output settings
        // failed.
        QCOMPARE(window->playout().ID_J, std::string("отбивка"));
        // No temporary file is left beside it in the data folder.
        QVERIFY(QDir(QString::fromStdString(fx_.dataFolder())).entryList({"*.tmp*"}).isEmpty());
        window->close();
        // Gives the owner write permission back.
        QFile::setPermissions(file("system.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // The profile menu, round trip: everything the profile holds is changed through its widgets
    // and saved (the first save of a never-saved profile asks for a name), a second profile is
    // saved and loaded, the first is loaded again: every widget is back, and saving it again
    // writes the same bytes.
    void profileSaveAsAndLoadRoundTrip() {
        auto window = makeWindow();
        QVERIFY(window);
        auto* loadMenu = FormFixture::find<QMenu>(*window, "mLoadProfile");
        // The load menu stays disabled while there is no saved profile to list.
        QVERIFY(!loadMenu->menuAction()->isEnabled());

        changeProfileWidgets(*window, 0);
        // Snapshot of variant 0, compared later after loading.
        const QStringList evening = profileWidgets(*window);
        // The effects dialog's bars and switches are among them.
        QVERIFY(evening.filter(QStringLiteral("fx.")).size() >= 20);
        // The first save of a profile never saved before asks for a name. The name is typed
        // without a suffix, and the dialog adds "prf".
        saveProfileAs(*window, "N33", file("Profile/Evening"));
        // Saving writes the profile, a playlist with the same base name and a schedule under
        // "Presets/Schedule".
        QVERIFY(QFile::exists(file("Profile/Evening.prf")));
        QVERIFY(QFile::exists(file("Profile/Evening.m3u")));
        QVERIFY(QFile::exists(file("Presets/Schedule/Evening.sdl")));
        QVERIFY(loadMenu->menuAction()->isEnabled());
        QVERIFY(profileItem(*window, QStringLiteral("Evening")) != nullptr);
        const QByteArray eveningBytes = readBytes(file("Profile/Evening.prf"));
        // Checks the exact raw bytes stored for ID_A.
        QVERIFY(
            eveningBytes.contains("ID_A=\xF0\xE5\xEA\xEB\xE0\xEC\xE0-\xE2\xE5\xF7\xE5\xF0\r\n"));
        QVERIFY(eveningBytes.contains("DefVault=/srv/"));

        changeProfileWidgets(*window, 1);
        const QStringList morning = profileWidgets(*window);
        // This time the name is given with its suffix, and the result is the same kind of item.
        saveProfileAs(*window, "mSaveProfileAs", file("Profile/Morning.prf"));
        QVERIFY(profileItem(*window, QStringLiteral("Morning")) != nullptr);
        // One menu item per saved profile.
        QCOMPARE(loadMenu->actions().size(), 2);
        // The two variants really differ, so the loads below prove something.
        QVERIFY(morning != evening);

        // Loads alternate between the two profiles, and each load must bring back the snapshot
        // taken before its save.
        profileItem(*window, QStringLiteral("Evening"))->trigger();
        QCOMPARE(profileWidgets(*window), evening);
        profileItem(*window, QStringLiteral("Morning"))->trigger();
        QCOMPARE(profileWidgets(*window), morning);
        profileItem(*window, QStringLiteral("Evening"))->trigger();
        QCOMPARE(profileWidgets(*window), evening);
        // "Сохранить профиль" now writes the loaded profile, with the very same bytes.
        FormFixture::find<QAction>(*window, "N33")->trigger();
        QCOMPARE(readBytes(file("Profile/Evening.prf")), eveningBytes);
        QVERIFY(fx_.boxes().empty());
        window->close();
    }

    // A damaged profile in the menu: a message that names it, every setting as it was, and the
    // next save still goes to the profile in use.
    void damagedProfileChangesNothing_data() {
        // Each row is the content of a profile that must fail to load.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated")
            << QByteArray("[Explorer]\r\nPath=/\r\n[Equalizer]\r\nSettings=0A00");
        // A section whose value is 72 characters that are not hex digits.
        QTest::newRow("garbage hex")
            << QByteArray("[Options]\r\nReport=0\r\n[Crossfade]\r\nSettings=") +
                   QByteArray(72, 'Q');
        // The explicit length of 16 keeps the embedded zero bytes that a plain C string would cut
        // off.
        QTest::newRow("binary") << QByteArray(
            "\x7F"
            "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
            16);
        // A zero-byte file.
        QTest::newRow("empty") << QByteArray();
    }
    void damagedProfileChangesNothing() {
        QFETCH(QByteArray, content);
        auto window = makeWindow();
        QVERIFY(window);
        changeProfileWidgets(*window, 0);
        // A good profile is saved and becomes the profile in use.
        saveProfileAs(*window, "mSaveProfileAs", file("Profile/Good.prf"));
        const QStringList before = profileWidgets(*window);
        const QByteArray goodBytes = readBytes(file("Profile/Good.prf"));
        QVERIFY(writeBytes(file("Profile/Bad.prf"), content));
        // A playlist beside the bad profile; had the profile been accepted, its track could have
        // reached the master list.
        QVERIFY(writeBytes(file("Profile/Bad.m3u"), "/music/x.mp3\r\n"));
        FormFixture::find<QAction>(*window, "N33")->trigger();  // rebuilds the menu
        QAction* bad = profileItem(*window, QStringLiteral("Bad"));
        QVERIFY(bad != nullptr);
        // Messages from earlier steps are dropped, so the count below covers only the failed load.
        fx_.boxes().clear();
        bad->trigger();
        // Exactly one message, naming the bad file followed by " не загружен".
        QCOMPARE(fx_.boxes().size(), std::size_t{1});
        QVERIFY(QString::fromStdString(fx_.boxes()[0])
                    .contains(file("Profile/Bad.prf") + QStringLiteral(" не загружен")));
        // Every widget is as it was before the load.
        QCOMPARE(profileWidgets(*window), before);
        // The master list stayed empty.
        QCOMPARE(window->lists().master().size(), 0);
        FormFixture::find<QAction>(*window, "N33")->trigger();
        // Saving after the failed load rewrote the good profile with identical bytes.
        QCOMPARE(readBytes(file("Profile/Good.prf")), goodBytes);
        // The damaged file itself was not touched.
        QCOMPARE(readBytes(file("Profile/Bad.prf")), content);
        window->close();
    }

    // A damaged default profile at start: the window starts with the built-in settings and says
    // why; closing writes a sound default profile.
    void damagedDefaultProfileAtStart() {
        // "ZZ" is not valid hex, so the equaliser value cannot be read.
        QVERIFY(writeBytes(file("Profile/Default.prf"),
                           "[Options]\r\nReport=0\r\n[Equalizer]\r\nSettings=ZZ\r\n"));
        auto window = makeWindow();
        QVERIFY(window);
        // One message is shown during startup, naming "Default.prf".
        QCOMPARE(fx_.boxes().size(), std::size_t{1});
        QVERIFY(QString::fromStdString(fx_.boxes()[0])
                    .contains(QStringLiteral("Default.prf не загружен")));
        // Report is true with the built-in settings, even though the damaged file set it to 0.
        QVERIFY(window->playout().Report);
        // The built-in settings leave SpeedButton1 checked.
        QVERIFY(FormFixture::find<QAbstractButton>(*window, "SpeedButton1")->isChecked());
        window->close();
        // Closing the window wrote a new default profile.
        const QByteArray saved = readBytes(file("Profile/Default.prf"));
        QVERIFY(saved.contains("Report=1\r\n"));
        // The equaliser setting was written as eighty '0' characters.
        QVERIFY(saved.contains("Settings=" + QByteArray(80, '0') + "\r\n"));
    }
};

// Creates the QApplication that qApp, the widgets and the poll timers need, then runs the test
// slots in the order they are declared.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"

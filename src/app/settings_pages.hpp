#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

class QWidget;

namespace noctiva::app {

// The pages of the settings dialog: each builder makes its page's controls, named as the dialog's
// readers and tests know them, and hands them back; the dialog fills and reads them.

struct GeneralPage {
    QWidget* page = nullptr;
    QLineEdit* edAdvert = nullptr;
    QLineEdit* edJingl = nullptr;
    QLineEdit* edDefVault = nullptr;
    QPushButton* Button2 = nullptr;
    QCheckBox* autotag = nullptr;
    // "Idle", "Normal", "High", "Realtime": ids 0..3.
    QButtonGroup* RadioGroup1 = nullptr;
};
GeneralPage buildGeneralPage(QWidget* parent);

struct ReportPage {
    QWidget* page = nullptr;
    QCheckBox* cbReport = nullptr;
};
ReportPage buildReportPage(QWidget* parent);

struct QuietPage {
    QWidget* page = nullptr;
    QCheckBox* cbQuiet = nullptr;
    QSlider* tbTime = nullptr;
    QLabel* Label5 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QLineEdit* edList = nullptr;
    QPushButton* Button4 = nullptr;
};
QuietPage buildQuietPage(QWidget* parent);

struct OutputPage {
    QWidget* page = nullptr;
    QComboBox* ComboBox1 = nullptr;
    // "8", "16", "32": ids 0..2.
    QButtonGroup* RadioGroup2 = nullptr;
    // "Linear", "Logarithmic": ids 0..1.
    QButtonGroup* RadioGroup3 = nullptr;
};
OutputPage buildOutputPage(QWidget* parent);

// The empty "Линейный вход" page.
QWidget* buildLineInPage(QWidget* parent);

// Checks the group's button `id`, or none when no button has that id.
void checkOnly(QButtonGroup* group, int id);

}  // namespace noctiva::app

/*
 * Builds the generator's main window. It has a rotation picker with hours, start time and seed
 * controls, an hour-by-hour preview of the generated list, a log pane, and buttons that hand the
 * list to the player or save it. Rotations are the rules files in the data folder's rotations
 * folder and are reread from disk for each generation or edit. openLibrary loads the library into
 * library_, and generate fills list_, which showList, sendToPlayer and saveAs read afterwards.
 * Send and save therefore stay disabled until a non-empty list exists.
 */
#include "companions/rotagen/program/rotagen_window.hpp"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/atomic_file.hpp"
#include "companions/rotagen/list_output.hpp"
#include "companions/rotagen/program/generator_port.hpp"
#include "companions/rotagen/program/library_loading.hpp"
#include "companions/rotagen/program/rotation_editor.hpp"
#include "companions/rotagen/rotation.hpp"
#include "media/time_format.hpp"

namespace noctiva::companions::rotagen {

namespace {

// Maps an item's slot kind to the label in the type column. Jingles placed between music tracks
// get their own label.
QString kindText(const PlannedItem& item) {
    switch (item.kind) {
        case SlotKind::Music:
            return "музыка";
        case SlotKind::Advert:
            return "реклама";
        case SlotKind::Jingle:
            return item.betweenMusic ? "джингл (между треками)" : "джингл";
        case SlotKind::File:
            return "файл";
    }
    // Reached only for a kind value outside the listed enumerators, which gives an empty label.
    return {};
}

QString lengthText(std::int64_t ms) {
    // FormatLongDuration takes 32-bit milliseconds, so lengths are narrowed to that size, which
    // holds about 49 days.
    return QString::fromStdString(media::FormatLongDuration(static_cast<std::uint32_t>(ms)));
}

// Each button gets an object name as a stable identifier. The accessible name drops the ellipsis,
// so a label ending in "..." is announced without it.
QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(QString(text).remove("..."));
    return b;
}

}  // namespace

RotagenWindow::RotagenWindow(std::string dataFolder, std::unique_ptr<GeneratorPort> port,
                             QWidget* parent)
    : QMainWindow(parent), dataFolder_(std::move(dataFolder)), port_(std::move(port)) {
    setObjectName(GeneratorPort::kClass);
    setWindowTitle("Генератор плейлистов");
    resize(900, 640);
    buildWidgets();
    // Without a port no player can register, so the status message is connected only when a port
    // exists.
    if (port_) {
        connect(port_.get(), &GeneratorPort::playerRegistered, this,
                [this] { showStatus("Плеер подключён.", false); });
    }
    // The sample rotation is ensured before reloadRotations reads the folder.
    ensureSampleRotation(dataFolder_);
    reloadRotations();
}

RotagenWindow::~RotagenWindow() = default;

void RotagenWindow::buildWidgets() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* settings = new QHBoxLayout;
    auto* rotationLabel = new QLabel("Ротация:", central);
    rotation_ = new QComboBox(central);
    rotation_->setObjectName("cbRotation");
    rotation_->setAccessibleName("Ротация");
    rotation_->setMinimumContentsLength(16);
    rotationLabel->setBuddy(rotation_);
    edit_ = button("btEditRotation", "Изменить...", central);
    new_ = button("btNewRotation", "Новая...", central);
    hours_ = new QSpinBox(central);
    hours_->setObjectName("seHours");
    hours_->setAccessibleName("Часов");
    // The hours range matches --hours on the command line, 1 to 168. The seed is limited to
    // 0..999999 here, while the command line accepts any 64-bit value.
    hours_->setRange(1, 24 * 7);
    hours_->setValue(24);
    start_ = new QTimeEdit(QTime(0, 0), central);
    start_->setObjectName("teStart");
    start_->setAccessibleName("Начало");
    start_->setDisplayFormat("HH:mm");
    seed_ = new QSpinBox(central);
    seed_->setObjectName("seSeed");
    seed_->setAccessibleName("Вариант");
    seed_->setRange(0, 999999);
    seed_->setValue(1);
    seed_->setToolTip("Один и тот же вариант с той же базой даёт тот же список.");
    generate_ = button("btGenerate", "Создать", central);
    settings->addWidget(rotationLabel);
    settings->addWidget(rotation_, 1);
    settings->addWidget(edit_);
    settings->addWidget(new_);
    settings->addWidget(new QLabel("Часов:", central));
    settings->addWidget(hours_);
    settings->addWidget(new QLabel("Начало:", central));
    settings->addWidget(start_);
    settings->addWidget(new QLabel("Вариант:", central));
    settings->addWidget(seed_);
    settings->addWidget(generate_);
    layout->addLayout(settings);

    auto* splitter = new QSplitter(Qt::Vertical, central);
    preview_ = new QTreeWidget(splitter);
    preview_->setObjectName("tvPreview");
    preview_->setAccessibleName("Список по часам");
    preview_->setHeaderLabels({"Время", "Название", "Длит.", "Тип"});
    preview_->setUniformRowHeights(true);
    preview_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    log_ = new QPlainTextEdit(splitter);
    log_->setObjectName("mmLog");
    log_->setAccessibleName("Журнал создания");
    log_->setReadOnly(true);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto* bottom = new QHBoxLayout;
    library_label_ = new QLabel(central);
    library_label_->setObjectName("lbLibrary");
    status_ = new QLabel(central);
    status_->setObjectName("lbStatus");
    status_->setWordWrap(true);
    send_ = button("btSend", "В плеер", central);
    save_ = button("btSave", "Сохранить...", central);
    // Send and save start disabled, and generate enables them only for a non-empty list.
    send_->setEnabled(false);
    save_->setEnabled(false);
    bottom->addWidget(library_label_);
    bottom->addWidget(status_, 1);
    bottom->addWidget(send_);
    bottom->addWidget(save_);
    layout->addLayout(bottom);
    setCentralWidget(central);

    connect(generate_, &QPushButton::clicked, this, [this] { generate(); });
    connect(edit_, &QPushButton::clicked, this, &RotagenWindow::editRotation);
    connect(new_, &QPushButton::clicked, this, &RotagenWindow::askNewRotation);
    connect(send_, &QPushButton::clicked, this, [this] { sendToPlayer(); });
    connect(save_, &QPushButton::clicked, this, &RotagenWindow::askSavePath);
}

void RotagenWindow::openLibrary(const std::string& location) {
    // A load failure empties the library, so a later generate works on no tracks instead of stale
    // ones. The reason goes to the status line.
    try {
        setLibrary(loadLibrary(location), QString::fromStdString(location));
    } catch (const std::exception& e) {
        setLibrary({}, {});
        library_label_->setText("База не открыта");
        showStatus(QString::fromUtf8(e.what()), true);
    }
}

void RotagenWindow::setLibrary(std::vector<vault::TrackRecord> tracks, const QString& description) {
    library_ = std::move(tracks);
    // The label shows the track count, and its tooltip shows the source location, which is empty
    // after a failed load.
    library_label_->setText(QString("В базе %1 тр.").arg(library_.size()));
    library_label_->setToolTip(description);
}

void RotagenWindow::reloadRotations() {
    // The selection is remembered by file path, so the rebuilt picker returns to the same rotation
    // while it still exists, and otherwise to the first entry.
    const QString current = rotation_->currentData().toString();
    rotation_->clear();
    const QDir folder(QString::fromStdString(dataFolder_) + kRotationsFolder);
    // Only files with the rotation extension are listed, sorted by name without regard to case.
    // Each entry shows the name without its last suffix and carries the full path as its data.
    const QStringList files = folder.entryList({QString("*") + kRotationExtension}, QDir::Files,
                                               QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files) {
        rotation_->addItem(QFileInfo(file).completeBaseName(), folder.filePath(file));
    }
    const int again = rotation_->findData(current);
    rotation_->setCurrentIndex(again >= 0 ? again : 0);
    edit_->setEnabled(rotation_->count() > 0);
}

bool RotagenWindow::createRotation(const QString& name) {
    const QString trimmed = name.trimmed();
    // Names that are blank after trimming, contain a slash or start with a dot are refused. An
    // accepted name therefore has no slash and names no hidden file or dot entry.
    if (trimmed.isEmpty() || trimmed.contains('/') || trimmed.startsWith('.')) {
        showStatus("Имя ротации не может быть пустым, начинаться с точки или содержать «/».", true);
        return false;
    }
    const QString path =
        QString::fromStdString(dataFolder_) + kRotationsFolder + "/" + trimmed + kRotationExtension;
    // An existing rotation is never overwritten by the sample.
    if (QFileInfo::exists(path)) {
        showStatus("Ротация «" + trimmed + "» уже есть.", true);
        return false;
    }
    if (!base::writeFileAtomically(path.toStdString(), sampleRotationText()).ok()) {
        showStatus("Не удалось создать " + path, true);
        return false;
    }
    // The picker is rebuilt so the new file appears, and the new entry is then selected by its
    // path.
    reloadRotations();
    rotation_->setCurrentIndex(rotation_->findData(path));
    showStatus("Ротация «" + trimmed + "» создана по образцу.", false);
    return true;
}

void RotagenWindow::askNewRotation() {
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, "Новая ротация", "Имя ротации:", QLineEdit::Normal, {}, &ok);
    // A cancelled dialog leaves ok false, and the editor opens only for a rotation that was
    // actually created.
    if (ok && createRotation(name)) {
        editRotation();
    }
}

bool RotagenWindow::generate() {
    // The rules are reread from disk on every generation, so changes to the file take effect
    // without reloading the picker.
    const QString path = rotation_->currentData().toString();
    if (path.isEmpty()) {
        showStatus("Нет ни одной ротации в папке " + QString::fromStdString(dataFolder_) +
                       kRotationsFolder,
                   true);
        return false;
    }
    std::string text;
    if (!base::readWholeFile(path.toStdString(), text)) {
        showStatus("Не удалось прочитать " + path, true);
        return false;
    }
    Rotation rotation;
    try {
        rotation = parseRotation(text);
    } catch (const RulesError& e) {
        // Parse errors are prefixed with the rotation's display name.
        showStatus(rotation_->currentText() + ": " + QString::fromUtf8(e.what()), true);
        return false;
    }
    GenerateOptions options;
    options.hours = hours_->value();
    options.seed = static_cast<std::uint64_t>(seed_->value());
    // The start time is milliseconds since midnight, so 06:30 gives (6 × 60 + 30) × 60 000 = 23
    // 400 000.
    options.startOfDayMs = std::int64_t{start_->time().msecsSinceStartOfDay()};
    list_ = generateList(rotation, library_, options);
    // Item and hour times count from the list's start, so the start and the rotation's hour length
    // are kept for showList.
    listStartOfDayMs_ = options.startOfDayMs;
    listHourMs_ = rotation.hourMs;
    showList();
    const bool any = !list_.items.empty();
    send_->setEnabled(any);
    save_->setEnabled(any);
    // The status is marked as a fault when the list is empty.
    showStatus(
        any ? QString("Создано %1 тр. за %2 ч.").arg(list_.items.size()).arg(list_.hours.size())
            : QString("Список пуст: в базе нет подходящих треков."),
        !any);
    return any;
}

void RotagenWindow::showList() {
    preview_->clear();
    // Each hour becomes a bold top-level row with its clock start, number, count, filled length
    // and the rotation's hour length. Its children are list_.items from hour.first to hour.first +
    // count − 1. For example, first 12 and count 3 shows items 12, 13 and 14.
    for (std::size_t h = 0; h < list_.hours.size(); ++h) {
        const PlannedHour& hour = list_.hours[h];
        auto* top = new QTreeWidgetItem(preview_);
        top->setText(0, QString::fromStdString(clockText(listStartOfDayMs_ + hour.startMs)));
        top->setText(1, QString("Час %1: %2 тр.").arg(h + 1).arg(hour.count));
        top->setText(2, lengthText(hour.lengthMs));
        top->setText(3, "из " + lengthText(listHourMs_));
        QFont bold = top->font(0);
        bold.setBold(true);
        for (int c = 0; c < 4; ++c) {
            top->setFont(c, bold);
        }
        for (std::size_t i = hour.first; i < hour.first + hour.count; ++i) {
            const PlannedItem& item = list_.items[i];
            auto* row = new QTreeWidgetItem(top);
            row->setText(0, QString::fromStdString(clockText(listStartOfDayMs_ + item.startMs)));
            row->setText(1, QString::fromStdString(displayNameOf(item)));
            row->setText(2, QString::fromStdString(media::FormatDuration(
                                static_cast<std::uint32_t>(item.durationMs))));
            row->setText(3, kindText(item));
            row->setToolTip(1, QString::fromStdString(item.path));
        }
    }
    preview_->expandAll();
    QStringList lines;
    for (const auto& line : list_.log) {
        lines << QString::fromStdString(line);
    }
    // An empty log is shown as a message that every rule was met.
    log_->setPlainText(lines.isEmpty() ? "Все правила выполнены." : lines.join('\n'));
}

bool RotagenWindow::sendToPlayer() {
    // Without a port, the operator is pointed to saving a file instead.
    if (!port_) {
        showStatus("Связь с плеером не открыта: сохраните список в файл.", true);
        return false;
    }
    // The port writes the stack and asks the player to load it, and any message it returns is
    // shown as a fault.
    if (const std::string error = port_->sendToPlayer(dataFolder_, list_); !error.empty()) {
        showStatus(QString::fromStdString(error), true);
        return false;
    }
    showStatus("Список отправлен в плеер.", false);
    return true;
}

bool RotagenWindow::saveAs(const QString& path) {
    // writeListFile replaces the file whole, and its error text is shown as given.
    if (const std::string error = writeListFile(path.toStdString(), list_); !error.empty()) {
        showStatus(QString::fromStdString(error), true);
        return false;
    }
    showStatus("Сохранено: " + path, false);
    return true;
}

void RotagenWindow::askSavePath() {
    const QString path =
        QFileDialog::getSaveFileName(this, "Сохранить список", QString(), "Плейлисты (*.m3u)");
    // An empty path means the dialog was cancelled. ".m3u" is added unless the name already ends
    // with it in any letter case, so "night" is saved as "night.m3u" and "NIGHT.M3U" stays as it
    // is.
    if (!path.isEmpty()) {
        saveAs(path.endsWith(".m3u", Qt::CaseInsensitive) ? path : path + ".m3u");
    }
}

void RotagenWindow::editRotation() {
    const QString path = rotation_->currentData().toString();
    std::string text;
    // An empty path, which happens when no rotation exists, is reported like a read failure.
    if (path.isEmpty() || !base::readWholeFile(path.toStdString(), text)) {
        showStatus("Не удалось прочитать " + path, true);
        return;
    }
    RotationEditor editor(path, QString::fromStdString(text), this);
    // The editor is modal, and only an accepted dialog is reported as saved.
    if (editor.exec() == QDialog::Accepted) {
        showStatus("Ротация сохранена.", false);
    }
}

void RotagenWindow::showStatus(const QString& text, bool fault) {
    status_->setText(text);
    // A fault colours the status text, and an empty style sheet restores the default look.
    status_->setStyleSheet(fault ? "color: #b00000" : QString());
}

}  // namespace noctiva::companions::rotagen

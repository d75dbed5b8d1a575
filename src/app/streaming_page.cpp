/*
 * A page for Icecast streaming and hourly air recording, whose settings live in "system.ini", with
 * the stream password kept in a file of its own. load fills the controls from the file and records
 * what it read. collect turns the controls back into settings. check validates each enabled
 * section through the broadcast layer and stops at the first error. save runs check, writes any
 * typed password, then writes only the sections that differ from what load or the previous save
 * recorded, and emits saved. The password field is always empty after loading, and an empty field
 * on save keeps the password already stored.
 */
#include "app/streaming_page.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/message_boxes.hpp"
#include "broadcast/air_output_config.hpp"
#include "config/broadcast_settings.hpp"
#include "config/ini_update.hpp"
#include "config/output_settings.hpp"

namespace noctiva::app {

namespace {

// Bitrates in kbit/s, the unit shown beside both bitrate lists.
const char* const kBitrates[] = {"64", "96", "128", "160", "192", "256", "320"};

QComboBox* bitrateBox(QWidget* parent, const char* name, const QString& accessible) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(accessible);
    for (const char* rate : kBitrates) {
        box->addItem(QLatin1String(rate));
    }
    return box;
}

// findText needs an exact match. A file value of 112, not in the list, is appended and selected,
// so collect returns 112 unchanged.
void selectData(QComboBox* box, const QString& value) {
    const int at = box->findText(value);
    if (at >= 0) {
        box->setCurrentIndex(at);
    } else {
        // A value written by hand into the file stays chosen rather than being replaced unseen.
        box->addItem(value);
        box->setCurrentIndex(box->count() - 1);
    }
}

// Sets both the object name and the spoken name, and gives the same spoken name to any inner line
// edit, such as a spin box's.
template <typename T>
T* named(T* widget, const char* name, const QString& accessible) {
    widget->setObjectName(QLatin1String(name));
    widget->setAccessibleName(accessible);
    // A spin box types into a line edit of its own, which a screen reader reaches by itself.
    if (auto* edit = widget->template findChild<QLineEdit*>()) {
        edit->setAccessibleName(accessible);
    }
    return widget;
}

}  // namespace

StreamingPage::StreamingPage(std::string dataFolder, Boxes& boxes, QWidget* parent)
    : QWidget(parent), dataFolder_(std::move(dataFolder)), boxes_(boxes) {
    setObjectName(QStringLiteral("tsStreaming"));
    auto* layout = new QVBoxLayout(this);

    auto* stream = new QGroupBox(QStringLiteral("Вещание на сервер Icecast"), this);
    auto* form = new QFormLayout(stream);
    cbStream_ = named(new QCheckBox(QStringLiteral("Вещать"), stream), "cbStream",
                      QStringLiteral("Вещать на сервер"));
    form->addRow(cbStream_);
    edHost_ = named(new QLineEdit(stream), "edStreamHost", QStringLiteral("Сервер"));
    form->addRow(QStringLiteral("Сервер:"), edHost_);
    edPort_ = named(new QSpinBox(stream), "edStreamPort", QStringLiteral("Порт"));
    // The range of valid TCP port numbers.
    edPort_->setRange(1, 65535);
    form->addRow(QStringLiteral("Порт:"), edPort_);
    edMount_ = named(new QLineEdit(stream), "edStreamMount", QStringLiteral("Точка монтирования"));
    form->addRow(QStringLiteral("Точка монтирования:"), edMount_);
    edUser_ = named(new QLineEdit(stream), "edStreamUser", QStringLiteral("Пользователь"));
    form->addRow(QStringLiteral("Пользователь:"), edUser_);
    edPassword_ = named(new QLineEdit(stream), "edStreamPassword", QStringLiteral("Пароль"));
    edPassword_->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Пароль:"), edPassword_);
    cbStreamCodec_ = named(new QComboBox(stream), "cbStreamCodec", QStringLiteral("Формат потока"));
    cbStreamCodec_->addItems(
        {QStringLiteral("mp3"), QStringLiteral("vorbis"), QStringLiteral("opus")});
    form->addRow(QStringLiteral("Формат:"), cbStreamCodec_);
    cbStreamBitrate_ = bitrateBox(stream, "cbStreamBitrate", QStringLiteral("Битрейт потока"));
    form->addRow(QStringLiteral("Битрейт, кбит/с:"), cbStreamBitrate_);
    edStation_ = named(new QLineEdit(stream), "edStationName", QStringLiteral("Название станции"));
    form->addRow(QStringLiteral("Название станции:"), edStation_);
    cbTls_ =
        named(new QCheckBox(QStringLiteral("Шифрованное соединение, если сервер умеет"), stream),
              "cbStreamTls", QStringLiteral("Шифрованное соединение"));
    form->addRow(cbTls_);
    layout->addWidget(stream);

    auto* logger = new QGroupBox(QStringLiteral("Запись эфира (папка Logger)"), this);
    auto* loggerForm = new QFormLayout(logger);
    cbLogger_ = named(new QCheckBox(QStringLiteral("Записывать эфир по часам"), logger), "cbLogger",
                      QStringLiteral("Записывать эфир"));
    loggerForm->addRow(cbLogger_);
    cbLoggerCodec_ = named(new QComboBox(logger), "cbLoggerCodec", QStringLiteral("Формат записи"));
    cbLoggerCodec_->addItems({QStringLiteral("vorbis"), QStringLiteral("mp3")});
    loggerForm->addRow(QStringLiteral("Формат:"), cbLoggerCodec_);
    cbLoggerBitrate_ = bitrateBox(logger, "cbLoggerBitrate", QStringLiteral("Битрейт записи"));
    loggerForm->addRow(QStringLiteral("Битрейт, кбит/с:"), cbLoggerBitrate_);
    edKeepDays_ = named(new QSpinBox(logger), "edKeepDays", QStringLiteral("Хранить дней"));
    // At the minimum, 0, the box shows "всегда" instead of a number.
    edKeepDays_->setRange(0, 36500);
    edKeepDays_->setSpecialValueText(QStringLiteral("всегда"));
    loggerForm->addRow(QStringLiteral("Хранить дней:"), edKeepDays_);
    layout->addWidget(logger);
    layout->addStretch(1);
}

void StreamingPage::load() {
    const std::string ini = config::systemIniPath(dataFolder_);
    const config::StreamingSettings s = config::ReadStreamingSettings(ini);
    // Recorded so that save writes a section only when the operator changed it.
    loadedStream_ = s;
    cbStream_->setChecked(s.Enabled);
    edHost_->setText(QString::fromStdString(s.Host));
    edPort_->setValue(s.Port);
    edMount_->setText(QString::fromStdString(s.Mount));
    edUser_->setText(QString::fromStdString(s.User));
    selectData(cbStreamCodec_, QString::fromStdString(s.Codec));
    selectData(cbStreamBitrate_, QString::number(s.Bitrate));
    edStation_->setText(QString::fromStdString(s.Name));
    cbTls_->setChecked(s.Tls);
    // Only whether a password is stored is read into the page, never the password itself. The
    // placeholder tells the operator that one exists.
    passwordStored_ = !config::ReadStreamPassword(config::streamPasswordPath(dataFolder_)).empty();
    edPassword_->clear();
    edPassword_->setPlaceholderText(passwordStored_ ? QStringLiteral("(сохранён)") : QString());

    const config::LoggerSettings l = config::ReadLoggerSettings(ini);
    loadedLogger_ = l;
    cbLogger_->setChecked(l.Enabled);
    selectData(cbLoggerCodec_, QString::fromStdString(l.Codec));
    selectData(cbLoggerBitrate_, QString::number(l.Bitrate));
    edKeepDays_->setValue(l.KeepDays);
}

void StreamingPage::collect(config::StreamingSettings& s, config::LoggerSettings& l) const {
    s.Enabled = cbStream_->isChecked();
    // Host, mount and user are trimmed. The station name is kept exactly as typed.
    s.Host = edHost_->text().trimmed().toStdString();
    s.Port = edPort_->value();
    s.Mount = edMount_->text().trimmed().toStdString();
    s.User = edUser_->text().trimmed().toStdString();
    s.Codec = cbStreamCodec_->currentText().toStdString();
    // The lists are not editable, so their text comes from the list or from selectData. Text that
    // is not numeric gives 0.
    s.Bitrate = cbStreamBitrate_->currentText().toInt();
    s.Name = edStation_->text().toStdString();
    s.Tls = cbTls_->isChecked();
    l.Enabled = cbLogger_->isChecked();
    l.Codec = cbLoggerCodec_->currentText().toStdString();
    l.Bitrate = cbLoggerBitrate_->currentText().toInt();
    l.KeepDays = edKeepDays_->value();
}

// Only enabled sections are validated, so a disabled section may hold values that would fail. The
// stream is checked before the logger.
bool StreamingPage::check() {
    config::StreamingSettings s;
    config::LoggerSettings l;
    collect(s, l);
    const std::string typed = edPassword_->text().toStdString();
    if (s.Enabled) {
        broadcast::StreamSettings checked;
        // A typed password is checked in place of the stored one. An empty field falls back to the
        // password file.
        const std::string password =
            !typed.empty() ? typed
                           : config::ReadStreamPassword(config::streamPasswordPath(dataFolder_));
        if (std::string error = broadcast::streamFromConfig(s, password, checked); !error.empty()) {
            boxes_.showMessage(error, "Error", base::MessageIcon::Error);
            return false;
        }
    }
    if (l.Enabled) {
        broadcast::LoggerSettings checked;
        if (std::string error = broadcast::loggerFromConfig(l, dataFolder_, checked);
            !error.empty()) {
            boxes_.showMessage(error, "Error", base::MessageIcon::Error);
            return false;
        }
    }
    return true;
}

// Validation runs before anything is written, so a failing check leaves both files untouched.
bool StreamingPage::save() {
    if (!check()) {
        return false;
    }
    config::StreamingSettings s;
    config::LoggerSettings l;
    collect(s, l);
    const std::string typed = edPassword_->text().toStdString();
    const std::string passwordFile = config::streamPasswordPath(dataFolder_);
    // The password is written before "system.ini". If the later write fails, the new password
    // stays stored while the page reports failure.
    if (!typed.empty()) {
        if (!config::WriteStreamPassword(passwordFile, typed)) {
            boxes_.showMessage(config::unableToWriteMessage(passwordFile), "Error",
                               base::MessageIcon::Error);
            return false;
        }
        edPassword_->clear();
        passwordStored_ = true;
        edPassword_->setPlaceholderText(QStringLiteral("(сохранён)"));
    }
    // With nothing changed and no password typed, returns true without writing or emitting saved.
    if (s == loadedStream_ && l == loadedLogger_ && typed.empty()) {
        return true;
    }
    const std::string ini = config::systemIniPath(dataFolder_);
    // An unchanged section is not rewritten. Short-circuiting means a failed stream write skips
    // the logger write. If only the logger write fails, loadedStream_ is not updated, so the next
    // save writes the stream again. The write functions get boxes_ to report their own errors.
    if ((s != loadedStream_ && !config::WriteStreamingSettings(ini, s, boxes_)) ||
        (l != loadedLogger_ && !config::WriteLoggerSettings(ini, l, boxes_))) {
        return false;
    }
    loadedStream_ = s;
    loadedLogger_ = l;
    // Emitted after every successful write, including a save that only changed the password.
    emit saved();
    return true;
}

}  // namespace noctiva::app

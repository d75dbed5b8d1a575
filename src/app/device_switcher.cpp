/*
 * Runs device moves on a one-thread pool and reports each result back on the object's own thread.
 * switchOutput and switchInput each wrap a job that tries the move and returns a warning text only
 * when it fails. run counts the job as pending and starts it on the pool. When the job ends, a
 * queued call lowers the count, shows any text in a box and emits switched. The count is raised
 * before the job starts and lowered only in that queued call, so busy() stays true until the box
 * has been shown.
 */
#include "app/device_switcher.hpp"

#include <QMetaObject>
#include <utility>

#include "app/message_boxes.hpp"
#include "engine/audio_context.hpp"
#include "engine/output_setup.hpp"

namespace noctiva::app {

DeviceSwitcher::DeviceSwitcher(engine::AudioContext& context, Boxes& boxes, QObject* parent)
    : QObject(parent), context_(context), boxes_(boxes) {
    // One thread: the moves keep the order they were asked in, so the last choice wins.
    pool_.setMaxThreadCount(1);
    pool_.setObjectName(QStringLiteral("DeviceSwitcher"));
}

DeviceSwitcher::~DeviceSwitcher() {
    // Blocks until the pool's jobs have ended; each job holds this object and the audio system by
    // reference.
    pool_.waitForDone();
}

void DeviceSwitcher::run(std::function<QString()> work) {
    // Counted before the job is started, so busy() is already true when run returns.
    ++pending_;
    pool_.start([this, work = std::move(work)] {
        QString text = work();
        // Queued to this object's thread, so pending_, the box and the signal are touched only
        // there and never on the pool thread.
        QMetaObject::invokeMethod(
            this,
            [this, text = std::move(text)] {
                --pending_;
                if (!text.isEmpty()) {
                    boxes_.showMessage(text.toStdString(), "Noctiva", base::MessageIcon::Warning);
                }
                emit switched();
            },
            Qt::QueuedConnection);
    });
}

void DeviceSwitcher::switchOutput(std::string id, std::function<QString(const std::string&)> name) {
    audio::AudioSystem& audio = context_.Audio();
    run([&audio, id = std::move(id), name = std::move(name)] {
        if (engine::SwitchOutputDevice(audio, id)) {
            return QString();
        }
        // On failure the text depends on what is left playing. If the old device is silent too,
        // only the asked device's name appears. Otherwise the asked device and the one still in
        // use are both named through `name`.
        return audio.outputIsSilent()
                   ? QStringLiteral(
                         "Устройство вывода «%1» не удалось открыть, прежнее тоже не "
                         "отвечает.\r\nПлеер работает, но ничего не слышно.")
                         .arg(name(id))
                   : QStringLiteral(
                         "Устройство вывода «%1» не удалось открыть.\r\nЗвук идёт на «%2».")
                         .arg(name(id), name(audio.outputDeviceId()));
    });
}

void DeviceSwitcher::switchInput(std::string id) {
    audio::AudioSystem& audio = context_.Audio();
    run([&audio, id = std::move(id)] {
        if (audio.switchRecordDevice(id)) {
            return QString();
        }
        // An empty id is the default recording device, shown as "По умолчанию".
        const std::string inUse = audio.recordDeviceId();
        return QStringLiteral("Линейный вход «%1» не удалось открыть.\r\nЗаписывается «%2».")
            .arg(QString::fromStdString(id),
                 inUse.empty() ? QStringLiteral("По умолчанию") : QString::fromStdString(inUse));
    });
}

}  // namespace noctiva::app

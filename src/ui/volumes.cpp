/*
 * Builds the list of places the folder tree starts from by parsing the kernel's mountinfo text.
 * For each line the mount point and source are unescaped, system mounts are dropped, and the
 * filesystem and device decide a VolumeType. After the fixed home and root entries, only the kinds
 * an operator browses are kept, and only if they are not listed yet. mountedVolumes feeds this the
 * machine's own table and a sysfs check for removable media, then drops mounts that are not
 * folders.
 */
#include "ui/volumes.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <array>
#include <string>

namespace noctiva::ui {

namespace {

// Mount points use octal escapes for blanks, tabs, new lines and backslashes.
QString unescapeMountPath(std::string_view text) {
    // Only a backslash followed by three octal digits, the first from 0 to 3 so the result fits in
    // a byte, becomes one byte; anything else is copied as it stands. Example: My\040Disk gives
    // "My Disk", since 0*64 + 4*8 + 0 = 32.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' &&
            text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                     (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    // The bytes are decoded as a file name in the local encoding.
    return QFile::decodeName(QByteArray::fromStdString(out));
}

// Matches the folder itself or anything below it, but not a sibling that only shares the prefix:
// "/mnt" matches "/mnt/usb" but not "/mntx".
bool startsWithFolder(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + '/');
}

bool isNetworkFs(const QString& fs) {
    static const std::array<const char*, 9> kinds = {"nfs",        "nfs4", "cifs", "smb3", "smbfs",
                                                     "fuse.sshfs", "9p",   "afs",  "ncpfs"};
    return std::any_of(kinds.begin(), kinds.end(),
                       [&fs](const char* kind) { return fs == QLatin1String(kind); });
}

// Where desktops mount what the operator plugs in or mounts by hand.
bool isMediaFolder(const QString& mountPoint) {
    return startsWithFolder(mountPoint, QStringLiteral("/media")) ||
           startsWithFolder(mountPoint, QStringLiteral("/run/media")) ||
           startsWithFolder(mountPoint, QStringLiteral("/mnt"));
}

// The system's own mounts that no operator browses for audio.
bool isSystemFolder(const QString& mountPoint) {
    // /run/media lies under /run, so the caller also checks isMediaFolder to keep such mounts.
    static const std::array<const char*, 7> folders = {"/proc", "/sys",  "/dev",    "/run",
                                                       "/snap", "/boot", "/var/lib"};
    return std::any_of(folders.begin(), folders.end(), [&mountPoint](const char* folder) {
        return startsWithFolder(mountPoint, QLatin1String(folder));
    });
}

// The checks run in order. A network filesystem wins over everything else. An optical filesystem
// or a /dev/sr device wins over the RAM and block-device tests. Only sources under /dev/ reach the
// removable check; anything left over is Unknown.
VolumeType typeOf(const QString& fs, const QString& source, bool (*isRemovable)(const QString&)) {
    if (isNetworkFs(fs)) {
        return VolumeType::Network;
    }
    if (fs == QLatin1String("iso9660") || fs == QLatin1String("udf") ||
        source.startsWith(QLatin1String("/dev/sr"))) {
        return VolumeType::CdRom;
    }
    if (fs == QLatin1String("tmpfs") || fs == QLatin1String("ramfs")) {
        return VolumeType::Ram;
    }
    if (source.startsWith(QLatin1String("/dev/"))) {
        return isRemovable(source) ? VolumeType::Removable : VolumeType::Local;
    }
    return VolumeType::Unknown;
}

QString nameOf(const QString& mountPoint) {
    // The last path component, or the whole mount point when nothing follows the last '/':
    // "/media/usb" gives "usb", and "/" stays "/".
    const QString last = mountPoint.section('/', -1);
    return last.isEmpty() ? mountPoint : last;
}

bool removableBySysfs(const QString& device) {
    // "/dev/sdb1" -> /sys/class/block/sdb1, whose parent device (for a partition) says whether
    // the medium can be taken out.
    const QString name = device.section('/', -1);
    // canonicalFilePath resolves the sysfs link and is empty when the device has no entry there,
    // which counts as not removable.
    const QString node = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (node.isEmpty()) {
        return false;
    }
    // The device's own folder is tried first and then its parent. A whole disk reads its own flag,
    // while a partition, which has none, reads its disk's. The first flag file that opens decides.
    for (const QString& folder : {node, QFileInfo(node).path()}) {
        QFile flag(folder + QStringLiteral("/removable"));
        if (flag.open(QIODevice::ReadOnly)) {
            return flag.readAll().trimmed() == "1";
        }
    }
    return false;
}

}  // namespace

// Home and Root share the local-disk text; Unknown, and any value outside the cases, gets the
// unknown-type text.
QString driveTypeText(VolumeType type) {
    switch (type) {
        case VolumeType::Removable:
            return QStringLiteral("Съемный диск");
        case VolumeType::Home:
        case VolumeType::Root:
        case VolumeType::Local:
            return QStringLiteral("Локальный диск");
        case VolumeType::Network:
            return QStringLiteral("Сетевой диск");
        case VolumeType::CdRom:
            return QStringLiteral("Компакт-диск");
        case VolumeType::Ram:
            return QStringLiteral("Виртуальный диск");
        case VolumeType::Unknown:
            break;
    }
    return QStringLiteral("Неизвестный тип");
}

std::vector<Volume> volumesFrom(std::string_view mountInfo, const QString& home,
                                bool (*isRemovable)(const QString& device)) {
    // Home and root always come first, in this order, and mountedVolumes relies on this when it
    // skips two entries in its filter.
    std::vector<Volume> volumes;
    volumes.push_back({QStringLiteral("Домашняя папка"), home, VolumeType::Home});
    volumes.push_back({QStringLiteral("Файловая система"), QStringLiteral("/"), VolumeType::Root});
    std::size_t start = 0;
    // Lines are taken one by one, and the last need not end in a new line; an empty text yields
    // just the two fixed entries.
    while (start < mountInfo.size()) {
        std::size_t end = mountInfo.find('\n', start);
        if (end == std::string_view::npos) {
            end = mountInfo.size();
        }
        const QString line = QString::fromUtf8(mountInfo.substr(start, end - start));
        start = end + 1;
        // id parent major:minor root mount-point options [optional fields] - fs source options
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        // The fields after the optional ones are found by the lone "-". A line is skipped if it
        // has fewer than five fields, has no separator or one before the optional fields' place,
        // or lacks fs and source after it.
        const qsizetype dash = fields.indexOf(QStringLiteral("-"));
        if (fields.size() < 5 || dash < 5 || dash + 2 >= fields.size()) {
            continue;
        }
        const QString mountPoint = unescapeMountPath(fields[4].toStdString());
        const QString& fs = fields[dash + 1];
        const QString source = unescapeMountPath(fields[dash + 2].toStdString());
        // Root and home are listed already. System mounts are dropped unless they also lie in a
        // media folder, such as under /run/media.
        if (mountPoint == QLatin1String("/") || mountPoint == home ||
            (isSystemFolder(mountPoint) && !isMediaFolder(mountPoint))) {
            continue;
        }
        const VolumeType type = typeOf(fs, source, isRemovable);
        const bool plugged = isMediaFolder(mountPoint);
        // Network shares and optical discs always show; RAM disks only in a media folder; local
        // and removable disks unless the source is a loop device; Unknown never.
        const bool shown = type == VolumeType::Network || type == VolumeType::CdRom ||
                           (type == VolumeType::Ram && plugged) ||
                           ((type == VolumeType::Local || type == VolumeType::Removable) &&
                            !source.startsWith(QLatin1String("/dev/loop")));
        // A second mount on the same point is skipped, so the first line's entry stays.
        const bool seen = std::any_of(volumes.begin(), volumes.end(),
                                      [&](const Volume& v) { return v.root == mountPoint; });
        if (!shown || seen) {
            continue;
        }
        // What desktops mount under /media is taken out again: removable, whatever the bus says.
        const VolumeType shownType =
            type == VolumeType::Local && plugged && !mountPoint.startsWith(QLatin1String("/mnt"))
                ? VolumeType::Removable
                : type;
        volumes.push_back({nameOf(mountPoint), mountPoint, shownType});
    }
    return volumes;
}

std::vector<Volume> mountedVolumes() {
    // If the table cannot be opened, the text stays empty and only home and root come back.
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    QByteArray text;
    if (table.open(QIODevice::ReadOnly)) {
        text = table.readAll();
    }
    std::vector<Volume> volumes =
        volumesFrom(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                    QDir::homePath(), removableBySysfs);
    // Bind mounts of single files (containers do this) are no places to browse.
    volumes.erase(std::remove_if(volumes.begin() + 2, volumes.end(),
                                 [](const Volume& v) { return !QFileInfo(v.root).isDir(); }),
                  volumes.end());
    return volumes;
}

}  // namespace noctiva::ui

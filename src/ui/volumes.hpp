#pragma once

#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

namespace noctiva::ui {

// The places the folder tree starts from, in place of drive letters.
enum class VolumeType : std::uint8_t { Home, Root, Removable, Local, Network, CdRom, Ram, Unknown };

struct Volume {
    QString name;  // as the tree shows it
    QString root;  // the folder it starts at, without a trailing "/" (except "/" itself)
    VolumeType type = VolumeType::Unknown;
};

// "Съемный диск", "Локальный диск", ... for a volume's tool tip; the home folder and "/" count as
// local disks.
QString driveTypeText(VolumeType type);

// The home folder, "/" and then each mounted volume an operator would look into (local and
// removable disks, optical discs, network shares, RAM disks under /media or /mnt), read from
// the kernel's mount table `mountInfo` (the text of /proc/self/mountinfo). `isRemovable` tells
// whether a block device such as "/dev/sdb1" sits on removable media.
std::vector<Volume> volumesFrom(std::string_view mountInfo, const QString& home,
                                bool (*isRemovable)(const QString& device));

// The same for this machine now.
std::vector<Volume> mountedVolumes();

}  // namespace noctiva::ui

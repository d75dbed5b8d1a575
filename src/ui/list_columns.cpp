/*
 * Supplies the column layouts of the master, slave, scratch and search-result lists, and maps a
 * column's field to the string it shows from a playlist entry.
 */
#include "ui/list_columns.hpp"

namespace noctiva::ui {

std::vector<ListColumn> masterColumns() {
    return {{"N", ListField::Number, -1},
            {QString(), ListField::Marker, 0},
            {QStringLiteral("Название"), ListField::DisplayName, 300},
            {QStringLiteral("Время"), ListField::TimeText, -1},
            {"FileName", ListField::FileName, 0}};
}

std::vector<ListColumn> slaveColumns() {
    return {{"N", ListField::Number, -1},
            {QStringLiteral("Исполнитель"), ListField::Marker, 0},
            {QStringLiteral("Название"), ListField::DisplayName, 300},
            {QStringLiteral("Время"), ListField::TimeText, -1},
            {"FileName", ListField::FileName, 0}};
}

std::vector<ListColumn> scratchColumns() {
    // Every width here is nonzero, so unlike the other lists all five columns are shown, the file
    // name included.
    return {{"N", ListField::Number, 40},
            {QStringLiteral("Исполнитель"), ListField::Marker, 160},
            {QStringLiteral("Название"), ListField::DisplayName, 160},
            {QStringLiteral("Время"), ListField::TimeText, -1},
            {"FileName", ListField::FileName, -1}};
}

std::vector<ListColumn> findResultColumns() {
    return {{QStringLiteral("Исполнитель"), ListField::Marker, 125},
            {QStringLiteral("Название"), ListField::DisplayName, 125},
            {QStringLiteral("Время"), ListField::TimeText, -1},
            {"FileName", ListField::FileName, 0}};
}

// Returns a reference into `entry`, so the text lives only as long as the entry. FileName is
// reached by falling out of the switch, and so is any value outside the enum.
const std::string& fieldText(const playlists::PlaylistEntry& entry, ListField field) {
    switch (field) {
        case ListField::Number:
            return entry.Number;
        case ListField::Marker:
            return entry.Marker;
        case ListField::DisplayName:
            return entry.DisplayName;
        case ListField::TimeText:
            return entry.TimeText;
        case ListField::FileName:
            break;
    }
    return entry.FileName;
}

}  // namespace noctiva::ui

/*
 * Builds the tag editor page and moves one file's tag between its fields and the file. refresh()
 * takes the first selected entry of the list that currentList_ returns, reads the file with
 * ReadFileInfo and fills the fields, unless the operator is already editing that same file.
 * btSaveTagClick() gathers the fields through edited(), fills the blanks and hands the tag to
 * SaveEditedTag, then rereads the entry with refreshEntry() so the list row shows the new name and
 * duration. bind() must come first: refresh returns at once while currentList_ is empty, and save
 * returns while messages_ is null.
 */
#include "app/tag_editor_tab.hpp"

#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstring>

#include "base/cp1251.hpp"
#include "base/text_paths.hpp"
#include "media/file_info.hpp"
#include "media/genre_names.hpp"
#include "media/time_format.hpp"

namespace noctiva::app {

namespace {

// A stored field as the editor shows it: everything up to its first zero byte, blanks included,
// so what is saved again is what the file held.
QString fieldUpToZero(const char* field, std::size_t width) {
    // strnlen stops at the field's width, so a field filled to the last byte with no zero is read
    // whole and never past its end: a 30-byte title with no zero gives 30 characters.
    const std::size_t length = strnlen(field, width);
    return QString::fromStdString(base::decodeStoredText(std::string_view(field, length)));
}

}  // namespace

// The path is cut at its separators and folders are dropped from just after the head, one more
// each pass, until the text fits. Example: "/home/u/music/rock/song.mp3" gives
// "/home/.../music/rock/song.mp3", then "/home/.../rock/song.mp3", then "/home/.../song.mp3". The
// file name is never dropped, because the loop ends before the last part.
QString shortenPath(const QString& path, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width) {
        return path;
    }
    // Any '/' decides the separator; otherwise a backslash is used. A path with neither splits
    // into one part and goes to the middle elision below.
    const QChar separator = path.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
    const QStringList parts = path.split(separator);
    // With a single part there is no folder to drop, so Qt's own middle elision is used.
    if (parts.size() < 2) {
        return metrics.elidedText(path, Qt::ElideMiddle, width);
    }
    // The head is the root and the first folder ("/home", "C:"); inner folders after it go first.
    const int headCount = parts.front().isEmpty() ? 2 : 1;
    const QString head = parts.mid(0, headCount).join(separator);
    const QString dots = QStringLiteral("...");
    for (int drop = 1; headCount + drop < parts.size(); ++drop) {
        QString candidate =
            head + separator + dots + separator + parts.mid(headCount + drop).join(separator);
        if (metrics.horizontalAdvance(candidate) <= width) {
            return candidate;
        }
    }
    // Even head, "..." and file name do not fit, so the head goes as well and ".../name" is cut at
    // its right end.
    return metrics.elidedText(dots + separator + parts.back(), Qt::ElideRight, width);
}

TagEditorTab::TagEditorTab(QWidget* parent)
    : QWidget(parent),
      lbTagFileName_(new QLabel(QStringLiteral("---"), this)),
      cbTag_(new QCheckBox(QStringLiteral("Tag"), this)) {
    setObjectName(QStringLiteral("tsTagEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    lbTagFileName_->setObjectName(QStringLiteral("lbTagFileName"));
    lbTagFileName_->setAccessibleName(QStringLiteral("Файл"));
    lbTagFileName_->setMinimumWidth(10);
    // An ignored horizontal policy keeps a long path from widening the panel. The label takes
    // whatever width the layout gives it, and showFileName() shortens the text to that width.
    lbTagFileName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    form->addRow(QStringLiteral("Файл:"), lbTagFileName_);
    cbTag_->setObjectName(QStringLiteral("cbTag"));
    cbTag_->setAccessibleName(QStringLiteral("Tag"));
    cbTag_->setChecked(true);
    form->addRow(cbTag_);
    layout->addLayout(form);

    // Each field is capped at maxLength characters. Pressing Enter goes through the same save path
    // as the button, with the same checks.
    const auto edit = [this, form](const char* name, const QString& label, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(label);
        e->setMaxLength(maxLength);
        form->addRow(label, e);
        // Enter in a field saves, as the window's default button would.
        connect(e, &QLineEdit::returnPressed, this, &TagEditorTab::btSaveTagClick);
        return e;
    };
    artist_ = edit("artist", QStringLiteral("Artist"), 30);
    title_ = edit("title", QStringLiteral("Title"), 30);
    album_ = edit("album", QStringLiteral("Album"), 30);
    year_ = edit("year", QStringLiteral("Year"), 4);
    ComboBox1_ = new QComboBox(this);
    ComboBox1_->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1_->setAccessibleName(QStringLiteral("Genre"));
    ComboBox1_->setEditable(true);
    // With NoInsert, a typed genre name never becomes a new row. The typed text is read back
    // through currentText() in edited().
    ComboBox1_->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1_->lineEdit()->setMaxLength(30);
    ComboBox1_->lineEdit()->setAccessibleName(QStringLiteral("Genre"));
    form->addRow(QStringLiteral("Genre"), ComboBox1_);
    comm_ = edit("comm", QStringLiteral("Comment"), 30);

    btSaveTag_ = new QPushButton(QStringLiteral("Save"), this);
    btSaveTag_->setObjectName(QStringLiteral("btSaveTag"));
    btSaveTag_->setAccessibleName(QStringLiteral("Save"));
    btSaveTag_->setDefault(true);
    connect(btSaveTag_, &QPushButton::clicked, this, &TagEditorTab::btSaveTagClick);
    layout->addWidget(btSaveTag_, 0, Qt::AlignRight);

    auto* group = new QGroupBox(QStringLiteral(" File information  "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* groupLayout = new QVBoxLayout(group);
    mpinfo_ = new QLabel(QStringLiteral("..."), group);
    mpinfo_->setObjectName(QStringLiteral("mpinfo"));
    mpinfo_->setAccessibleName(QStringLiteral("File information"));
    mpinfo_->setWordWrap(true);
    mpinfo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    groupLayout->addWidget(mpinfo_);
    layout->addWidget(group);
    layout->addStretch(1);
}

void TagEditorTab::bind(base::UserMessages& messages, playlists::TrackInfoSource& info,
                        std::function<playlists::Playlist&()> currentList) {
    messages_ = &messages;
    info_ = &info;
    currentList_ = std::move(currentList);
}

void TagEditorTab::fillGenres() {
    ComboBox1_->clear();
    QStringList names{QStringLiteral("<none>")};
    for (const std::string_view name : media::GenreNames) {
        names.push_back(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    ComboBox1_->addItems(names);
    ComboBox1_->setCurrentIndex(-1);
    ComboBox1_->setEditText({});
}

void TagEditorTab::showFileName() {
    const QString path = QString::fromStdString(tagFileName_);
    lbTagFileName_->setText(
        shortenPath(path, lbTagFileName_->fontMetrics(), lbTagFileName_->width() - 1));
    lbTagFileName_->setToolTip(path);
}

// The shortened text depends on the label's width, so it is worked out again on every resize.
// While no file is shown, the label is left empty.
void TagEditorTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!tagFileName_.empty()) {
        showFileName();
    }
}

void TagEditorTab::refresh() {
    if (!currentList_) {
        return;
    }
    const playlists::Playlist& list = currentList_();
    const int index = list.firstSelected();
    // With no selection, every field, the file name and the information line are cleared, so
    // nothing of the last file stays on screen.
    if (index < 0) {
        cbTag_->setChecked(true);
        for (QLineEdit* e : {artist_, title_, album_, year_, comm_}) {
            e->clear();
        }
        ComboBox1_->setCurrentIndex(-1);
        ComboBox1_->setEditText({});
        tagFileName_.clear();
        lbTagFileName_->clear();
        lbTagFileName_->setToolTip({});
        mpinfo_->clear();
        return;
    }
    // The lists change under the editor while it is used (a track starting renames its entry, the
    // schedule inserts rows): what the operator is typing for the file shown is not thrown away.
    if (list.fields(index).FileName == tagFileName_ && typing()) {
        return;
    }
    cbTag_->setChecked(true);
    tagFileName_ = list.fields(index).FileName;
    showFileName();
    // A file of another kind keeps nothing of the last one's writer: "Save" writes nothing there.
    tagFileKind_ = media::tagFileKindOf(tagFileName_).value_or(media::TagFileKind::None);
    // Save is disabled for Wma files. btSaveTagClick() checks isEnabled(), so Enter in a field
    // writes nothing for them either.
    btSaveTag_->setEnabled(tagFileKind_ != media::TagFileKind::Wma);

    media::TagRecord record;
    std::string description;
    media::ReadFileInfo(tagFileName_, record, description);
    // setText clears each field's modified flag, so typing() reports false until the operator
    // edits again.
    title_->setText(fieldUpToZero(record.title, media::TagRecord::kTextWidth));
    artist_->setText(fieldUpToZero(record.artist, media::TagRecord::kTextWidth));
    album_->setText(fieldUpToZero(record.album, media::TagRecord::kTextWidth));
    year_->setText(fieldUpToZero(record.year, media::TagRecord::kYearWidth));
    comm_->setText(fieldUpToZero(record.comment, media::TagRecord::kTextWidth));
    const QString genre = QString::fromStdString(record.genreText());
    // MatchFixedString matches without regard to case; an empty genre chooses no row.
    const int item = genre.isEmpty() ? -1 : ComboBox1_->findText(genre, Qt::MatchFixedString);
    ComboBox1_->setCurrentIndex(item);
    // The edit text is set after the row is chosen, so the box shows the file's own spelling even
    // when a row matched it in another case.
    ComboBox1_->setEditText(genre);
    mpinfo_->setText(QString::fromStdString(description));
}

bool TagEditorTab::typing() const {
    // The genre box's line edit is included, so text typed over a genre also keeps refresh() from
    // reloading the file.
    for (const QLineEdit* e : {artist_, title_, album_, year_, comm_, ComboBox1_->lineEdit()}) {
        if (e->isModified()) {
            return true;
        }
    }
    return false;
}

media::EditedTag TagEditorTab::edited() const {
    media::EditedTag tag;
    tag.tagOn = cbTag_->isChecked();
    tag.artist = artist_->text().toStdString();
    tag.title = title_->text().toStdString();
    tag.album = album_->text().toStdString();
    tag.year = year_->text().toStdString();
    tag.comment = comm_->text().toStdString();
    tag.genreText = ComboBox1_->currentText().toStdString();
    // A row counts as chosen only while the box still shows its text (typing over it unchooses).
    const int item = ComboBox1_->currentIndex();
    // Example: row 3 is chosen and the operator then types another name over it. itemText(3) no
    // longer equals currentText(), so genreItem becomes -1 and only genreText carries the typed
    // name.
    tag.genreItem =
        item >= 0 && ComboBox1_->itemText(item) == ComboBox1_->currentText() ? item : -1;
    return tag;
}

void TagEditorTab::btSaveTagClick() {
    if (messages_ == nullptr || !btSaveTag_->isEnabled() ||
        base::asciiLower(base::extensionOf(tagFileName_)) == ".m3u") {
        return;
    }
    media::EditedTag tag = edited();
    tag.fillBlanks();
    if (media::SaveEditedTag(tagFileName_, tagFileKind_, tag, *messages_) !=
        media::TagSaveResult::Written) {
        // Nothing was stored ("No" to clearing the read-only attribute, a failed write): what the
        // operator typed stays in the fields, still counted as typed, for another try.
        return;
    }
    // The blanks are shown too, so the fields show what was stored.
    artist_->setText(QString::fromStdString(tag.artist));
    // setText also clears the modified flags. The next refresh of this same file therefore reloads
    // it instead of keeping the fields.
    title_->setText(QString::fromStdString(tag.title));
    album_->setText(QString::fromStdString(tag.album));
    year_->setText(QString::fromStdString(tag.year));
    comm_->setText(QString::fromStdString(tag.comment));

    // bind() sets messages_ and currentList_ together, so the null check on messages_ above also
    // covers this call.
    playlists::Playlist& list = currentList_();
    const int index = list.firstSelected();
    if (index >= 0) {
        refreshEntry(list, index);
    }
}

void TagEditorTab::refreshEntry(playlists::Playlist& list, int index) {
    // The entry is copied, rebuilt from the file as it now is, and put back through replaceRow().
    playlists::PlaylistEntry entry = list.fields(index);
    media::TagRecord record;
    std::string description;
    const bool found = media::ReadFileInfo(entry.FileName, record, description);
    entry.Marker.clear();
    entry.DisplayName = media::displayNameOf(entry.FileName, found, record);
    const bool cdTrack = base::asciiLower(base::extensionOf(entry.FileName)) == ".cda";
    if (!cdTrack || entry.TimeText == "??:??") {
        entry.TimeText = media::FormatDuration(info_->probeDurationMs(entry.FileName));
    }
    list.replaceRow(index, std::move(entry));
}

TagEditorTab* tagEditorTab(QTabWidget* tabs) {
    return new TagEditorTab(tabs);
}

}  // namespace noctiva::app

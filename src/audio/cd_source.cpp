/*
 * Plays one audio track of a CD drive or a disc image as a Source of 44100 Hz stereo frames,
 * converting the disc's 16-bit samples to the requested sample format. openCdSource checks that
 * the path exists, opens it with libcdio, checks that the track number is in range and is an audio
 * track, and takes its first and last sectors. For a block device it also opens a cdda drive and a
 * paranoia reader, and falls back to plain sector reads if either fails. CdSource holds one sector
 * of samples: read drains it and fetches the next sector when it is empty, and seek moves to a
 * sector and, for a target inside a sector, reads it and skips into it.
 */
#include "audio/cd_source.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>

#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include "audio/sample_convert.hpp"

namespace noctiva::audio {
namespace {

// Bytes of a raw sector divided by 4 bytes per 16-bit stereo frame.
constexpr int kFramesPerSector = CDIO_CD_FRAMESIZE_RAW / 4;  // 588 stereo frames

struct CdioCloser {
    void operator()(CdIo_t* p) const { cdio_destroy(p); }
};
struct DriveCloser {
    void operator()(cdrom_drive_t* d) const { cdio_cddap_close_no_free_cdio(d); }
};
struct ParanoiaFreer {
    void operator()(cdrom_paranoia_t* p) const { cdio_paranoia_free(p); }
};

class CdSource final : public Source {
  public:
    CdSource(std::unique_ptr<CdIo_t, CdioCloser> cdio,
             std::unique_ptr<cdrom_drive_t, DriveCloser> drive,
             std::unique_ptr<cdrom_paranoia_t, ParanoiaFreer> paranoia, lsn_t first, lsn_t last,
             SampleFormat format)
        : cdio_(std::move(cdio)),
          drive_(std::move(drive)),
          paranoia_(std::move(paranoia)),
          first_(first),
          last_(last),
          format_{44100, 2, format} {
        // Frame 0 falls on a sector boundary, so this only sets sector_ to first_ and positions
        // paranoia; the first read fetches the sector.
        seek(0);
    }
    ~CdSource() override {
        // The paranoia and drive objects use the libcdio handle: release them first.
        paranoia_.reset();
        drive_.reset();
    }

    StreamFormat format() const override { return format_; }
    std::int64_t lengthFrames() const override {
        // The last sector is inclusive: a track on sectors 0..999 is 1000 × 588 = 588000 frames.
        return static_cast<std::int64_t>(last_ - first_ + 1) * kFramesPerSector;
    }
    bool lengthIsExact() const override { return true; }

    std::size_t read(std::byte* out, std::size_t frames) override {
        const auto bpf = static_cast<std::size_t>(format_.bytesPerFrame());
        std::size_t done = 0;
        while (done < frames) {
            if (sectorPos_ >= kFramesPerSector) {
                // Past the last sector, or on a failed read, read returns fewer frames than asked,
                // which is how the end of the track shows.
                if (sector_ > last_ || !readSector()) {
                    break;
                }
            }
            const std::size_t n = std::min<std::size_t>(
                frames - done, static_cast<std::size_t>(kFramesPerSector - sectorPos_));
            // samples_ holds interleaved left/right values, so frame sectorPos_ starts at index
            // sectorPos_ * 2 and n frames are n * 2 samples.
            convertFromInt16(samples_.data() + static_cast<std::ptrdiff_t>(sectorPos_) * 2, n * 2,
                             format_.format, out + done * bpf);
            sectorPos_ += static_cast<int>(n);
            done += n;
        }
        return done;
    }

    bool seek(std::int64_t frame) override {
        // The length itself is accepted: it sets sector_ to last_ + 1 on a sector boundary, so the
        // next read returns 0 frames.
        if (frame < 0 || frame > lengthFrames()) {
            return false;
        }
        // Frame 1000, for example, is sector first_ + 1 at frame 412 within it.
        sector_ = first_ + static_cast<lsn_t>(frame / kFramesPerSector);
        if (paranoia_) {
            cdio_paranoia_seek(paranoia_.get(), sector_, SEEK_SET);
        }
        // Marks the buffer empty so a boundary target is fetched by the next read.
        sectorPos_ = kFramesPerSector;
        if (frame % kFramesPerSector != 0) {
            // readSector reads sector_ and advances past it, so the skip below lands inside the
            // sector just read.
            if (!readSector()) {
                return false;
            }
            sectorPos_ = static_cast<int>(frame % kFramesPerSector);
        }
        return true;
    }

  private:
    // With paranoia the sector comes from paranoia's own read position (set by seek), without it
    // from sector_; both paths advance sector_ so the two stay in step.
    bool readSector() {
        if (paranoia_) {
            const std::int16_t* data = cdio_paranoia_read(paranoia_.get(), nullptr);
            if (data == nullptr) {
                return false;
            }
            std::memcpy(samples_.data(), data, CDIO_CD_FRAMESIZE_RAW);
        } else if (cdio_read_audio_sectors(cdio_.get(), samples_.data(), sector_, 1) !=
                   DRIVER_OP_SUCCESS) {
            return false;
        }
        ++sector_;
        sectorPos_ = 0;
        return true;
    }

    std::unique_ptr<CdIo_t, CdioCloser> cdio_;
    std::unique_ptr<cdrom_drive_t, DriveCloser> drive_;
    std::unique_ptr<cdrom_paranoia_t, ParanoiaFreer> paranoia_;
    lsn_t first_, last_;
    // The sector the next readSector fetches.
    lsn_t sector_ = 0;
    // Frames of samples_ already used; kFramesPerSector means none are left.
    int sectorPos_ = kFramesPerSector;
    StreamFormat format_;
    std::array<std::int16_t, CDIO_CD_FRAMESIZE_RAW / 2> samples_{};
};

}  // namespace

std::unique_ptr<Source> openCdSource(const std::string& device, int track, SampleFormat format,
                                     ErrorCode& error) {
    // The stat result both rejects a missing path and tells a block device (a drive) from an image
    // file below.
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0) {
        error = ErrorCode::FileNotFound;
        return nullptr;
    }
    std::unique_ptr<CdIo_t, CdioCloser> cdio(cdio_open(device.c_str(), DRIVER_UNKNOWN));
    if (!cdio) {
        error = ErrorCode::NoDevice;
        return nullptr;
    }
    const track_t first = cdio_get_first_track_num(cdio.get());
    const track_t count = cdio_get_num_tracks(cdio.get());
    // Valid tracks are first .. first + count - 1.
    if (first == CDIO_INVALID_TRACK || track < first || track >= first + count) {
        error = ErrorCode::FileNotFound;
        return nullptr;
    }
    const auto t = static_cast<track_t>(track);
    if (cdio_get_track_format(cdio.get(), t) != TRACK_FORMAT_AUDIO) {
        error = ErrorCode::UnknownFormat;
        return nullptr;
    }
    const lsn_t start = cdio_get_track_lsn(cdio.get(), t);
    const lsn_t last = cdio_get_track_last_lsn(cdio.get(), t);
    if (start == CDIO_INVALID_LSN || last == CDIO_INVALID_LSN || last < start) {
        error = ErrorCode::UnknownFormat;
        return nullptr;
    }
    // Paranoia corrects read errors of real drives; an image reads cleanly without it.
    std::unique_ptr<cdrom_drive_t, DriveCloser> drive;
    std::unique_ptr<cdrom_paranoia_t, ParanoiaFreer> paranoia;
    // Only block devices get paranoia; if identifying or opening the drive fails, reads go through
    // cdio_read_audio_sectors instead.
    if (S_ISBLK(st.st_mode)) {
        drive.reset(cdio_cddap_identify_cdio(cdio.get(), CDDA_MESSAGE_FORGETIT, nullptr));
        if (drive && cdio_cddap_open(drive.get()) == 0) {
            paranoia.reset(cdio_paranoia_init(drive.get()));
            if (paranoia) {
                // XOR clears the never-skip bit from full mode, so paranoia may skip a sector it
                // cannot read instead of retrying it without end.
                cdio_paranoia_modeset(paranoia.get(), PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
            }
        }
    }
    error = ErrorCode::Ok;
    return std::make_unique<CdSource>(std::move(cdio), std::move(drive), std::move(paranoia), start,
                                      last, format);
}

}  // namespace noctiva::audio

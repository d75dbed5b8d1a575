#pragma once

#include <chrono>
#include <cstdint>

namespace noctiva::base {

// Local calendar time, as the report, the schedule and the on-screen clock need it.
struct LocalTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int weekday = 0;  // 0 = Sunday
};

using WallTime = std::chrono::system_clock::time_point;

LocalTime toLocalTime(WallTime t);
// Local calendar time back to a wall time (DST resolved by the C library).
WallTime fromLocalTime(const LocalTime& t);

// The time source of the core. The player uses RealClock; tests and offline renders use a
// VirtualClock advanced by the frames they render, so every run is repeatable.
class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic scale (never goes back).
    virtual std::int64_t monotonicMs() const = 0;
    virtual WallTime wallNow() const = 0;
};

class RealClock final : public Clock {
  public:
    std::int64_t monotonicMs() const override;
    WallTime wallNow() const override;
};

class VirtualClock final : public Clock {
  public:
    explicit VirtualClock(WallTime start = WallTime{}) : start_(start) {}
    std::int64_t monotonicMs() const override { return elapsedUs_ / 1000; }
    WallTime wallNow() const override { return start_ + std::chrono::microseconds(elapsedUs_); }
    std::int64_t elapsedUs() const { return elapsedUs_; }
    void advanceUs(std::int64_t us) { elapsedUs_ += us; }
    void advanceMs(std::int64_t ms) { elapsedUs_ += ms * 1000; }

  private:
    WallTime start_;
    std::int64_t elapsedUs_ = 0;
};

}  // namespace noctiva::base

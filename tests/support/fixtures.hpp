#pragma once

#include <string>
#include <vector>

namespace noctiva::test {

// A fresh folder under $NOCTIVA_TEST_TMP (or the system temp folder), removed afterwards.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Runs a program with an argument vector (no shell); returns its exit code, -1 if it could not
// run. Output goes to /dev/null unless `capture` is given.
int runProgram(const std::vector<std::string>& argv, std::string* capture = nullptr);

struct ToneSpec {
    double frequency = 1000;  // Hz; 0 = silence
    double seconds = 1.0;
    double amplitude = 0.5;  // of full scale
    int sampleRate = 44100;
    int channels = 2;
    // ffmpeg arguments for the codec, e.g. {"-c:a", "libmp3lame", "-b:a", "128k"}; empty = 16-bit
    // WAV.
    std::vector<std::string> codec;
};

// Writes a sine tone file with ffmpeg (its format follows the extension and codec); fails the
// current test when ffmpeg fails.
std::string makeTone(const std::string& path, const ToneSpec& tone);

// Reads a WAV file (16-bit PCM or 32-bit float) into interleaved floats.
struct WavData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;
    std::size_t frames() const { return channels ? samples.size() / channels : 0; }
};
bool readWav(const std::string& path, WavData& out);

void writeFile(const std::string& path, const std::string& bytes);

}  // namespace noctiva::test

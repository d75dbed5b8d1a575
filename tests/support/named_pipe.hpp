#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include <gtest/gtest.h>

namespace noctiva::test {

// A named pipe with no writer, standing where a data file is expected. Reading it waits for ever
// unless the reader refuses it.
inline void makeNamedPipe(const std::string& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

// Runs `call` and tells whether it came back on its own within a few seconds. When it did not,
// the pipe gets a writer that closes at once, so a reader stuck on it ends and the test can fail
// instead of hanging.
inline bool returnsWithoutWaiting(const std::string& pipePath, const std::function<void()>& call) {
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        done.get();
        return true;
    }
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int fd = ::open(pipePath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    done.get();
    return false;
}

}  // namespace noctiva::test

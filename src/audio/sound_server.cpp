/*
 * Lists the sound server's sinks, sources and default devices in one blocking call bounded by
 * timeoutMs. It drives a private PulseAudio main loop by hand: connect without autospawn, send
 * three queries once the context is ready, then dispatch until each query has reported back. Query
 * is the state those callbacks share, with pending counting the answers still owed. Any failure,
 * lost connection or timeout returns an empty result, so reachable is true only after a complete
 * answer.
 */
#include "audio/sound_server.hpp"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <memory>
#include <type_traits>

namespace noctiva::audio {

namespace {

struct MainloopFree {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextFree {
    void operator()(pa_context* context) const {
        // The context is disconnected before its last reference is dropped.
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};

// What the callbacks fill while the main loop runs.
struct Query {
    SoundServerDevices result;
    // Answers still owed out of the three queries; each callback or failed request lowers it once.
    int pending = 0;
    bool failed = false;
    bool asked = false;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* user) {
    auto* query = static_cast<Query*>(user);
    if (info != nullptr) {
        query->result.defaultSink =
            info->default_sink_name != nullptr ? info->default_sink_name : "";
        query->result.defaultSource =
            info->default_source_name != nullptr ? info->default_source_name : "";
    }
    // Lowered even when info is null, so the loop does not wait on this query.
    --query->pending;
}

// One entry of the sink or the source list (the server calls once more with `eol` set at its
// end); a source that is a sink's monitor is marked so.
template <typename Info>
void onDevice(pa_context*, const Info* info, int eol, void* user) {
    auto* query = static_cast<Query*>(user);
    if (eol != 0) {
        // A negative eol means the list failed; the whole result is then discarded.
        query->failed = query->failed || eol < 0;
        --query->pending;
        return;
    }
    if (info == nullptr || info->name == nullptr) {
        return;
    }
    ServerDevice device{info->name, info->description != nullptr ? info->description : info->name,
                        false};
    if constexpr (std::is_same_v<Info, pa_source_info>) {
        // Sources that monitor a sink carry that sink's index; other sources have
        // PA_INVALID_INDEX.
        device.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
        query->result.sources.push_back(std::move(device));
    } else {
        query->result.sinks.push_back(std::move(device));
    }
}

void ask(pa_context* context, Query& query) {
    query.asked = true;
    query.pending = 3;
    for (pa_operation* op :
         {pa_context_get_server_info(context, &onServerInfo, &query),
          pa_context_get_sink_info_list(context, &onDevice<pa_sink_info>, &query),
          pa_context_get_source_info_list(context, &onDevice<pa_source_info>, &query)}) {
        // A request that was never sent gets no callback, so it is counted as answered here;
        // otherwise the loop would wait until the deadline.
        if (op == nullptr) {
            query.failed = true;
            --query.pending;
        } else {
            pa_operation_unref(op);
        }
    }
}

}  // namespace

SoundServerDevices querySoundServer(int timeoutMs) {
    const std::unique_ptr<pa_mainloop, MainloopFree> loop(pa_mainloop_new());
    if (!loop) {
        return {};
    }
    const std::unique_ptr<pa_context, ContextFree> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "Noctiva device list"));
    if (!context) {
        return {};
    }
    // No autospawn: listing devices must never start a sound server of its own.
    if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return {};
    }
    Query query;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const pa_context_state_t state = pa_context_get_state(context.get());
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
            return {};
        }
        // Asked once only, as the loop sees READY again on every pass.
        if (state == PA_CONTEXT_READY && !query.asked) {
            ask(context.get(), query);
        }
        if (query.asked && query.pending <= 0) {
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return {};
        }
        // pa_mainloop_prepare takes microseconds, so each poll waits at most for the time left
        // before the deadline.
        if (pa_mainloop_prepare(loop.get(), static_cast<int>(left.count())) < 0 ||
            pa_mainloop_poll(loop.get()) < 0 || pa_mainloop_dispatch(loop.get()) < 0) {
            return {};
        }
    }
    if (query.failed) {
        return {};
    }
    // The only place reachable is set; every early return leaves the default result.
    query.result.reachable = true;
    return std::move(query.result);
}

}  // namespace noctiva::audio

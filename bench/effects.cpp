// Cost of the effects per stereo frame at 44.1 kHz, alone and as the chains a deck carries, and
// the same work done by FFmpeg's own filters (ten `equalizer` bands and `acompressor` through
// libavfilter) on the same input, for comparison.
//
// Each benchmark processes device-sized blocks of 512 frames of stereo noise; the counter
// per_frame is the processor time per stereo frame (shown as e.g. 58n: 58 ns).

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include "audio/effect.hpp"

// Allocations are counted after the timed loop: the chain runs again with parameter changes
// between the blocks, as the audio thread would.
#include "allocation_counter.hpp"

namespace {

using namespace noctiva::audio;

constexpr int kRate = 44100;
constexpr std::size_t kBlock = 512;
constexpr std::size_t kInputFrames = 44100;

constexpr std::array<float, 10> kCentres = {80,   170,  310,   600,   1000,
                                            3000, 6000, 12000, 13000, 14700};
// A typical station curve: no band flat, so no band is skipped.
constexpr std::array<float, 10> kGains = {4, 3, 1, -1, -2, -1, 2, 3, 4, 5};
constexpr float kThresholdDb = -10;

std::vector<float> noiseInput() {
    std::mt19937 gen(42);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> v(kInputFrames * 2);
    for (float& x : v) {
        x = dist(gen);
    }
    return v;
}

void setCounters(benchmark::State& state, std::size_t frames) {
    state.SetItemsProcessed(static_cast<std::int64_t>(frames));
    // Seconds per frame, shown with an SI prefix (n = nanoseconds).
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

using Chain = std::vector<std::unique_ptr<Effect>>;

void addDefaultChain(Chain& chain) {
    for (std::size_t i = 0; i < kCentres.size(); ++i) {
        chain.push_back(createEffect(EffectType::ParamEq, kRate));
        chain.back()->setParameters(ParamEqRecord{kCentres[i], 24.0f, kGains[i]});
    }
    // The compressor as the decks set it: their threshold, the library's other values.
    chain.push_back(createEffect(EffectType::Compressor, kRate));
    auto comp = std::get<CompressorRecord>(defaultRecord(EffectType::Compressor));
    comp.fThreshold = kThresholdDb;
    chain.back()->setParameters(comp);
}

void addAdditional(Chain& chain) {
    chain.push_back(createEffect(EffectType::Reverb, kRate));
    chain.back()->setParameters(ReverbRecord{0, -6, 1500, 0.5f});
    chain.push_back(createEffect(EffectType::Flanger, kRate));
    chain.back()->setParameters(FlangerRecord{50, 60, -40, 0.5f, 1, 2, 3});
    chain.push_back(createEffect(EffectType::Echo, kRate));
    chain.back()->setParameters(EchoRecord{30, 40, 333, 250, -1});
    chain.push_back(createEffect(EffectType::Gargle, kRate));
    chain.back()->setParameters(GargleRecord{20, 0});
}

void runChain(benchmark::State& state, Chain& chain) {
    const std::vector<float> input = noiseInput();
    std::vector<float> work(kBlock * 2);
    std::size_t at = 0, frames = 0;
    for (auto _ : state) {
        std::memcpy(work.data(), input.data() + at * 2, kBlock * 2 * sizeof(float));
        for (auto& effect : chain) {
            effect->process(work.data(), kBlock);
        }
        benchmark::DoNotOptimize(work.data());
        at = (at + kBlock) % (kInputFrames - kBlock);
        frames += kBlock;
    }
    setCounters(state, frames);

    // The audio thread's calls must never allocate: process, and setParameters between blocks.
    const long allocations = AllocationsOf([&] {
        for (int block = 0; block < 200; ++block) {
            for (auto& effect : chain) {
                if (block % 50 == 0) {
                    effect->setParameters(defaultRecord(effect->type()));
                }
                effect->process(work.data(), kBlock);
            }
        }
    });
    state.counters["allocations"] = static_cast<double>(allocations);
}

void BM_Effect(benchmark::State& state) {
    const auto type = static_cast<EffectType>(state.range(0));
    Chain chain;
    chain.push_back(createEffect(type, kRate));
    switch (type) {
        case EffectType::ParamEq:
            chain.back()->setParameters(ParamEqRecord{1000, 24, 6});
            break;
        case EffectType::Compressor: {
            auto comp = std::get<CompressorRecord>(defaultRecord(type));
            comp.fThreshold = kThresholdDb;
            chain.back()->setParameters(comp);
            break;
        }
        default: {
            Chain extra;
            addAdditional(extra);
            for (auto& e : extra) {
                if (e->type() == type) {
                    chain.back() = std::move(e);
                }
            }
        }
    }
    state.SetLabel(std::array{"param_eq band", "compressor", "reverb", "flanger", "echo",
                              "gargle"}[state.range(0)]);
    runChain(state, chain);
}
BENCHMARK(BM_Effect)->DenseRange(0, 5);

void BM_DefaultChain(benchmark::State& state) {
    Chain chain;
    addDefaultChain(chain);
    runChain(state, chain);
}
BENCHMARK(BM_DefaultChain);

void BM_FullChain(benchmark::State& state) {
    Chain chain;
    addDefaultChain(chain);
    addAdditional(chain);
    runChain(state, chain);
}
BENCHMARK(BM_FullChain);

// FFmpeg: the same ten bands (centre, two octaves wide, same gains) and a compressor at the
// same threshold, ratio, attack and release, in one filter graph fed the same noise. The graph
// runs the equalizers on planar floats and converts once to doubles for acompressor, which
// works only in doubles: that conversion is part of FFmpeg doing this work.
struct GraphDeleter {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

void BM_FfmpegDefaultChain(benchmark::State& state) {
    std::unique_ptr<AVFilterGraph, GraphDeleter> graph(avfilter_graph_alloc());
    // One thread, as our chain runs: processor time then measures all the work.
    graph->nb_threads = 1;
    AVFilterContext* src = nullptr;
    AVFilterContext* sink = nullptr;
    const std::string srcArgs =
        "sample_rate=44100:sample_fmt=fltp:channel_layout=stereo:time_base=1/44100";
    if (avfilter_graph_create_filter(&src, avfilter_get_by_name("abuffer"), "in", srcArgs.c_str(),
                                     nullptr, graph.get()) < 0 ||
        avfilter_graph_create_filter(&sink, avfilter_get_by_name("abuffersink"), "out", nullptr,
                                     nullptr, graph.get()) < 0) {
        state.SkipWithError("libavfilter: cannot create the buffer filters");
        return;
    }
    const auto comp = std::get<CompressorRecord>(defaultRecord(EffectType::Compressor));
    std::string chain;
    for (std::size_t i = 0; i < kCentres.size(); ++i) {
        chain += "equalizer=f=" + std::to_string(kCentres[i]) +
                 ":t=o:w=2:g=" + std::to_string(kGains[i]) + ",";
    }
    chain += "acompressor=threshold=" + std::to_string(std::pow(10.0, kThresholdDb / 20.0)) +
             ":ratio=" + std::to_string(comp.fRatio) + ":attack=" + std::to_string(comp.fAttack) +
             ":release=" + std::to_string(comp.fRelease) + ":makeup=1";
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    outputs->name = av_strdup("in");
    outputs->filter_ctx = src;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    const int parsed =
        avfilter_graph_parse_ptr(graph.get(), chain.c_str(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (parsed < 0 || avfilter_graph_config(graph.get(), nullptr) < 0) {
        state.SkipWithError("libavfilter: cannot build the equaliser and compressor graph");
        return;
    }

    const std::vector<float> input = noiseInput();
    std::unique_ptr<AVFrame, FrameDeleter> in(av_frame_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> out(av_frame_alloc());
    std::size_t at = 0, frames = 0, samplesOut = 0;
    std::int64_t pts = 0;
    for (auto _ : state) {
        in->format = AV_SAMPLE_FMT_FLTP;
        in->sample_rate = kRate;
        av_channel_layout_default(&in->ch_layout, 2);
        in->nb_samples = kBlock;
        in->pts = pts;
        if (av_frame_get_buffer(in.get(), 0) < 0) {
            state.SkipWithError("libavfilter: no frame buffer");
            return;
        }
        auto* left = reinterpret_cast<float*>(in->extended_data[0]);
        auto* right = reinterpret_cast<float*>(in->extended_data[1]);
        for (std::size_t n = 0; n < kBlock; ++n) {
            left[n] = input[(at + n) * 2];
            right[n] = input[(at + n) * 2 + 1];
        }
        if (av_buffersrc_add_frame(src, in.get()) < 0) {
            state.SkipWithError("libavfilter: the graph refused a frame");
            return;
        }
        while (av_buffersink_get_frame(sink, out.get()) >= 0) {
            samplesOut += static_cast<std::size_t>(out->nb_samples);
            benchmark::DoNotOptimize(out->extended_data[0]);
            av_frame_unref(out.get());
        }
        pts += kBlock;
        at = (at + kBlock) % (kInputFrames - kBlock);
        frames += kBlock;
    }
    if (samplesOut + 4 * kBlock < frames) {
        state.SkipWithError("libavfilter: the graph did not return what it was given");
        return;
    }
    setCounters(state, frames);
}
BENCHMARK(BM_FfmpegDefaultChain);

}  // namespace

BENCHMARK_MAIN();

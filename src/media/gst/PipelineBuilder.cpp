#include "media/gst/PipelineBuilder.h"

#include "media/decoder/DecoderPath.h"
#include "media/decoder/DecoderPool.h"
#include "media/gst/BinWalk.h"
#include "media/gst/DecoderFeed.h"
#include "media/gst/FileFeed.h"
#include "media/gst/GstSetup.h"
#include "media/gst/GstWorkarounds.h"
#include "media/gst/PlatformSinks.h"

#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
#include <functional>

using namespace media;

namespace {

const char* factoryName(GstElement* element)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : "";
}

// playbin reads the file through the probe's open descriptor: its own file source would open
// the file again for each query that comes before it starts, three opens a preroll.
struct WholeFile {
    std::shared_ptr<const FileDescriptor> file;
    std::uint64_t size = 0;
};

// On the thread that brings playbin up, as it makes its source for "appsrc://".
void feedSource(GstElement*, GstElement* source, gpointer data)
{
    if (!GST_IS_APP_SRC(source))
        return;
    const auto* feed = static_cast<const WholeFile*>(data);
    FileFeed::attach(GST_APP_SRC(source), feed->file, {0, feed->size});
}

// On the thread that plugs the decoder, before it starts: a synthesiser that would take its
// build's one default file searches the data folders instead (see Workaround::FixedSoundfont).
void searchSoundfont(GstElement*, GstElement* element, gpointer)
{
    if (g_str_equal(factoryName(element), "fluiddec"))
        g_object_set(element, "soundfont", nullptr, nullptr);
}

// libav's video decoders decode as many pictures at once as there are cores (a thread each),
// and each picture in flight holds its own frames: for a 1080p HEVC movie 15 MiB a thread, a
// peak of 350 MiB with 15 cores against 175 MiB with 4, and the sink dropped no picture with 4
// threads, nor with 2 (docs/benchmarks.md, bench/desktop/movies.sh). A machine with fewer cores
// keeps a thread for each.
constexpr int kDecoderThreads = 4;

// On the thread that plugs the element, before it starts.
void limitDecoderThreads(GstElement*, GstElement* element, gpointer)
{
    if (!g_str_has_prefix(factoryName(element), "avdec_") ||
        !g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads"))
        return;
    const int cores = int(g_get_num_processors());
    g_object_set(element, "max-threads", std::min(cores, kDecoderThreads), nullptr);
}

void dropFeed(gpointer data, GClosure*)
{
    delete static_cast<WholeFile*>(data);
}

GstRef<GstElement> make(const char* factory)
{
    return adoptFloating(gst_element_factory_make(factory, nullptr));
}

bool fellBackToFake(GstElement* element)
{
    if (g_str_equal(factoryName(element), "autoaudiosink")) {
        return anyElement(GST_BIN(element), false, [](GstElement* child) {
            return g_str_equal(factoryName(child), "fakesink") != FALSE;
        });
    }
    return GST_IS_BIN(element) && anyElement(GST_BIN(element), false, fellBackToFake);
}

// The decoders, started and taken on the UI thread alone (see DecoderProcess::start).
DecoderPool& decoderPool()
{
    static DecoderPool pool(decoderProgramPath());
    return pool;
}

DecoderProcess::Deadline steadyDeadline(QDeadlineTimer deadline)
{
    return std::chrono::steady_clock::now() +
           std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

// The plan's own chain as the decoder builds it, for a file that the probe has read.
std::optional<decoderwire::OwnChain> PipelineBuilder::ownChainOf(const MediaPlan& plan)
{
    if (!plan.ownChain())
        return std::nullopt;
    const auto text = [](const char* word) { return std::string(word ? word : ""); };
    decoderwire::OwnChain chain;
    if (plan.chain == MediaPlan::Chain::Blocks) {
        const MediaPlan::Blocks& blocks = plan.blocks;
        chain.blocks = true;
        chain.media = text(blocks.media);
        chain.layout = text(blocks.layout);
        chain.decoder = text(blocks.decoder);
        chain.blockAlign = blocks.blockAlign;
        chain.samplesPerBlock = blocks.samplesPerBlock;
        chain.rate = blocks.rate;
        chain.channels = blocks.channels;
        chain.offset = blocks.offset;
        chain.size = blocks.size;
        return chain;
    }
    const MediaPlan::Samples& samples = plan.samples;
    chain.format = text(samples.format);
    chain.pcmFormat = samples.pcmFormat ? samples.pcmFormat : "s16le";
    chain.rate = samples.rate;
    chain.channels = samples.channels;
    chain.offset = samples.offset;
    chain.size = samples.size;
    return chain;
}

bool PipelineBuilder::decodesApart(const MediaPlan&, bool video)
{
    return !video;
}

void PipelineBuilder::prepareDecoder()
{
    decoderPool().prepare();
}

PipelineBuilder::Built PipelineBuilder::build(const QString& path, const MediaPlan& plan,
                                              const MciOptions& options, bool video,
                                              QDeadlineTimer deadline)
{
    Built built;
    built.ownChain = plan.ownChain();
    chooseAudioSink(built, options, deadline);
    if (!built.audioSink)
        return built;
    if (decodesApart(plan, video)) {
        built.pipeline = buildFromDecoder(path, plan, built, deadline);
        return built;
    }
    GstRef<GstElement> videoSink = chooseVideoSink(built, options, video);
    const bool rewritten = plan.chain == MediaPlan::Chain::RewrittenMidi && plan.copy;
    if (rewritten)
        built.copy = plan.copy;
    if (!videoSink)
        return built;
    built.pipeline = buildPlaybin(rewritten ? plan.copy->fileName() : path, built, videoSink.get());
    if (built.pipeline && !rewritten && plan.file && plan.file->isValid())
        readThroughProbe(built.pipeline.get(), plan);
    return built;
}

bool PipelineBuilder::audioOutputMissing(GstElement* audioSink)
{
    return audioSink && fellBackToFake(audioSink);
}

GstRef<GstElement> PipelineBuilder::parseSink(const QString& description)
{
    GError* error = nullptr;
    GstElement* sink = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE,
                                                      &error);
    ErrorRef owned(error);
    return adoptFloating(sink);
}

// Without any sound output a silent sink stands in, so that a movie without sound still
// plays; the device fails the open when the file turns out to have sound.
void PipelineBuilder::chooseAudioSink(Built& built, const MciOptions& options,
                                      QDeadlineTimer deadline)
{
    if (!options.audioSink.isEmpty()) {
        built.audioSink = parseSink(options.audioSink);
        return;
    }
    built.audioSink = PlatformSinks::openAudioSink(deadline);
    if (built.audioSink)
        return;
    built.noAudioOutput = true;
    built.audioSink = adoptFloating(gst_element_factory_make("fakesink", nullptr));
    if (built.audioSink)
        g_object_set(built.audioSink.get(), "sync", TRUE, nullptr);
}

GstRef<GstElement> PipelineBuilder::chooseVideoSink(Built& built, const MciOptions& options,
                                                    bool video)
{
    if (!options.videoSink.isEmpty())
        return parseSink(options.videoSink);
    if (!PlatformSinks::drawsInWindow()) {
        built.videoShown = PlatformSinks::showsOwnWindow();
        return PlatformSinks::makeVideoSink();
    }
    if (video) {
        built.wantsWindow = true;
        built.videoShown = true;
        return PlatformSinks::makeVideoSink();
    }
    built.videoHeldBack = true;
    return adoptFloating(gst_element_factory_make("fakesink", nullptr));
}

// The file's bytes go to a decoder from the pool as an open descriptor (the rewritten copy of a
// song instead of the song); its samples come back to the sound output through an appsrc. The
// decoder drops the pictures but counts them: a file that has them is built again as a movie.
GstRef<GstElement> PipelineBuilder::buildFromDecoder(const QString& path, const MediaPlan& plan,
                                                     Built& built, QDeadlineTimer deadline)
{
    const bool rewritten = plan.chain == MediaPlan::Chain::RewrittenMidi && plan.copy;
    if (rewritten)
        built.copy = plan.copy;
    built.videoHeldBack = true;
    FileDescriptor opened;
    int file = -1;
    if (rewritten) {
        opened = FileDescriptor::openForReading(plan.copy->fileName());
        file = opened.get();
    } else if (plan.file && plan.file->isValid()) {
        file = plan.file->get();
    } else {
        opened = FileDescriptor::openForReading(path);
        file = opened.get();
    }
    GstRef<GstElement> source = make("appsrc");
    GstRef<GstElement> convert = make("audioconvert");
    GstRef<GstElement> resample = make("audioresample");
    GstRef<GstElement> pipeline = linkChain(
        {source.get(), convert.get(), resample.get(), built.audioSink.get()});
    if (!pipeline || file < 0)
        return {};
    std::string why;
    std::unique_ptr<DecoderProcess> decoder = decoderPool().take(steadyDeadline(deadline), &why);
    const std::uint32_t flags = GstWorkarounds::needed(Workaround::FixedSoundfont)
                                    ? std::uint32_t(decoderwire::SearchSoundfont)
                                    : 0;
    if (!decoder || !decoder->open(file, flags, {GstSetup::rankChanges(), ownChainOf(plan)})) {
        qWarning("No decoder for the file: %s", why.empty() ? "it did not take it" : why.c_str());
        return {};
    }
    built.streams = std::make_shared<DecoderStreams>();
    DecoderFeed::attach(GST_APP_SRC(source.get()), std::move(decoder), DecoderFeed::kSpinBoundMs,
                        DecoderFeed::kPrepareBoundMs, built.streams);
    return pipeline;
}

GstRef<GstElement> PipelineBuilder::buildPlaybin(const QString& path, Built& built,
                                                 GstElement* videoSink)
{
    GstRef<GstElement> playbin = adoptFloating(gst_element_factory_make("playbin", nullptr));
    CharRef uri(gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr));
    if (!playbin || !uri)
        return {};
    g_object_set(playbin.get(), "uri", uri.get(), "audio-sink", built.audioSink.get(), "video-sink",
                 videoSink, nullptr);
    if (built.videoShown) {
        if (GstRef<GstElement> turn = makeTurn())
            g_object_set(playbin.get(), "video-filter", turn.get(), nullptr);
    }
    if (GstWorkarounds::needed(Workaround::FixedSoundfont))
        g_signal_connect(playbin.get(), "element-setup", G_CALLBACK(searchSoundfont), nullptr);
    g_signal_connect(playbin.get(), "element-setup", G_CALLBACK(limitDecoderThreads), nullptr);
    return playbin;
}

// The file's orientation (a QuickTime track's matrix, which the demuxer tells as the stream's
// image-orientation tag) turns or mirrors each picture before it is shown, from the first one
// on: the tag travels with the stream ahead of its first picture. None of the X sinks nor the
// Wayland sink of every release we run on turns pictures, so one element does it for all of
// them, in front of the conversion to the sink's format: it turns the decoder's pictures,
// smaller than the sink's, and the conversion then writes into the sink's own buffers at the
// turned size (turned right at the sink, it would keep writing into buffers that the sink had
// made for the picture's old shape, and the sink draws only their overlap). A picture that the
// file does not turn passes through untouched.
GstRef<GstElement> PipelineBuilder::makeTurn()
{
    GstRef<GstElement> turn = make("videoflip");
    if (turn)
        gst_util_set_object_arg(G_OBJECT(turn.get()), "video-direction", "auto");
    return turn;
}

void PipelineBuilder::readThroughProbe(GstElement* playbin, const MediaPlan& plan)
{
    g_object_set(playbin, "uri", "appsrc://", nullptr);
    g_signal_connect_data(playbin, "source-setup", G_CALLBACK(feedSource),
                          new WholeFile{plan.file, plan.fileSize}, dropFeed, GConnectFlags(0));
}

GstRef<GstElement> PipelineBuilder::linkChain(std::initializer_list<GstElement*> elements)
{
    GstRef<GstElement> pipeline = adoptFloating(gst_pipeline_new(nullptr));
    if (!pipeline || std::count(elements.begin(), elements.end(), nullptr) > 0)
        return {};
    // Adding takes the bin's own reference; the callers' handles keep theirs until they go.
    GstElement* before = nullptr;
    for (GstElement* element : elements) {
        gst_bin_add(GST_BIN(pipeline.get()), element);
        if (before && !gst_element_link(before, element))
            return {};
        before = element;
    }
    return pipeline;
}

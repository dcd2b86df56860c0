#include "media/gst/PipelineBuilder.h"

#include "media/decoder/DecoderPath.h"
#include "media/decoder/DecoderPool.h"
#include "media/gst/BinWalk.h"
#include "media/gst/DecoderFeed.h"
#include "media/gst/GstSetup.h"
#include "media/gst/GstWorkarounds.h"
#include "media/gst/PlatformSinks.h"

#include <QTemporaryFile>

#include <algorithm>
#include <chrono>

using namespace media;

namespace {

const char* factoryName(GstElement* element)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : "";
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

bool PipelineBuilder::decodesApart(const MediaPlan&, bool)
{
    return true;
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
    if (!built.audioSink || !decodesApart(plan, video))
        return built;
    built.pipeline = buildFromDecoder(path, plan, options, built, video, deadline);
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

// A movie's sink: the one a test names, or the platform's; the X sinks draw into the movie
// window, which the device hands them before the preroll.
GstRef<GstElement> PipelineBuilder::chooseVideoSink(Built& built, const MciOptions& options)
{
    if (!options.videoSink.isEmpty())
        return parseSink(options.videoSink);
    built.wantsWindow = PlatformSinks::drawsInWindow();
    return PlatformSinks::makeVideoSink();
}

// The file's bytes go to a decoder from the pool as an open descriptor (the rewritten copy of a
// song instead of the song); its samples come back to the sound output through an appsrc.
// Without `video` the decoder drops the pictures but counts them: a file that has them is built
// again as a movie. With it the decoder sends its pictures, upright and as I420, to a second
// appsrc in front of the platform's video sink.
GstRef<GstElement> PipelineBuilder::buildFromDecoder(const QString& path, const MediaPlan& plan,
                                                     const MciOptions& options, Built& built,
                                                     bool video, QDeadlineTimer deadline)
{
    const bool rewritten = plan.chain == MediaPlan::Chain::RewrittenMidi && plan.copy;
    if (rewritten)
        built.copy = plan.copy;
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
    GstRef<GstElement> pictures;
    if (video && !built.ownChain) {
        GstRef<GstElement> videoSink = chooseVideoSink(built, options);
        pictures = make("appsrc");
        GstRef<GstElement> videoConvert = make("videoconvert");
        // A sink that keeps the display's own pixel aspect ratio (the X sinks) takes wide
        // pixels scaled to it.
        GstRef<GstElement> videoScale = make("videoscale");
        if (!videoSink || !pictures || !videoConvert || !videoScale)
            return {};
        gst_bin_add_many(GST_BIN(pipeline.get()), pictures.get(), videoConvert.get(),
                         videoScale.get(), videoSink.get(), nullptr);
        if (!gst_element_link_many(pictures.get(), videoConvert.get(), videoScale.get(),
                                   videoSink.get(), nullptr))
            return {};
        built.videoSource.reset(GST_ELEMENT(gst_object_ref(pictures.get())));
    } else {
        built.videoHeldBack = true;
    }
    std::string why;
    std::unique_ptr<DecoderProcess> decoder = decoderPool().take(steadyDeadline(deadline), &why);
    std::uint32_t flags = GstWorkarounds::needed(Workaround::FixedSoundfont)
                              ? std::uint32_t(decoderwire::SearchSoundfont)
                              : 0;
    if (pictures)
        flags |= decoderwire::Pictures;
    if (!decoder || !decoder->open(file, flags, {GstSetup::rankChanges(), ownChainOf(plan)})) {
        qWarning("No decoder for the file: %s", why.empty() ? "it did not take it" : why.c_str());
        return {};
    }
    built.streams = std::make_shared<DecoderStreams>();
    DecoderFeed::attach(GST_APP_SRC(source.get()), pictures ? GST_APP_SRC(pictures.get()) : nullptr,
                        std::move(decoder), DecoderFeed::kSpinBoundMs, DecoderFeed::kPrepareBoundMs,
                        built.streams);
    return pipeline;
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

#include "PipelineBuilder.h"

#include "MciTestSeam.h"
#include "WavChain.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <functional>

using namespace media;

namespace {

const char* factoryName(GstElement* element)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : "";
}

void forEachChild(GstBin* bin, const std::function<void(GstElement*)>& visit)
{
    IteratorRef it(gst_bin_iterate_elements(bin));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it.get(), &item) == GST_ITERATOR_OK) {
        visit(GST_ELEMENT(g_value_get_object(&item)));
        g_value_reset(&item);
    }
    g_value_unset(&item);
}

bool fellBackToFake(GstElement* element)
{
    bool found = false;
    if (g_str_equal(factoryName(element), "autoaudiosink")) {
        forEachChild(GST_BIN(element), [&](GstElement* child) {
            found = found || g_str_equal(factoryName(child), "fakesink");
        });
    } else if (GST_IS_BIN(element)) {
        forEachChild(GST_BIN(element), [&](GstElement* child) {
            found = found || fellBackToFake(child);
        });
    }
    return found;
}

} // namespace

// Movies show in a window of ours, handed to the sink as an X window. Without X (Qt's
// offscreen platform in tests and headless runs) the pictures go nowhere, but in time, so a
// movie still plays to its end.
QString PipelineBuilder::videoSinkDescription()
{
    const QString forTests = MciTestSeam::videoSink();
    if (!forTests.isEmpty())
        return forTests;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return {};
    return QStringLiteral("fakesink sync=true");
}

bool PipelineBuilder::isRawFile(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("raw"), Qt::CaseInsensitive) == 0;
}

PipelineBuilder::Built PipelineBuilder::build(const QString& path)
{
    Built built;
    built.raw = isRawFile(path);
    built.audioSink = makeSink(MciTestSeam::audioSink(), "autoaudiosink");
    if (!built.audioSink)
        return built;
    const std::optional<WavHeader> wav = built.raw ? std::nullopt : WavChain::needed(path);
    built.raw = built.raw || wav.has_value();
    built.pipeline = wav         ? WavChain::build(path, *wav, built.audioSink.get())
                     : built.raw ? buildRaw(path, built.audioSink.get())
                                 : buildPlaybin(path, built.audioSink.get());
    return built;
}

qint64 PipelineBuilder::knownLengthMs(const QString& path)
{
    if (isRawFile(path))
        return QFileInfo(path).size() * 1000 / kRawBytesPerSecond;
    return WavChain::lengthMs(path);
}

bool PipelineBuilder::audioOutputMissing(GstElement* audioSink)
{
    return audioSink && fellBackToFake(audioSink);
}

GstRef<GstElement> PipelineBuilder::makeSink(const QString& description, const char* fallback)
{
    if (description.isEmpty())
        return adoptFloating(gst_element_factory_make(fallback, nullptr));
    GError* error = nullptr;
    GstElement* sink = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE,
                                                      &error);
    ErrorRef owned(error);
    return adoptFloating(sink);
}

GstRef<GstElement> PipelineBuilder::buildPlaybin(const QString& path, GstElement* audioSink)
{
    GstRef<GstElement> playbin = adoptFloating(gst_element_factory_make("playbin", nullptr));
    CharRef uri(gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr));
    if (!playbin || !uri)
        return {};
    g_object_set(playbin.get(), "uri", uri.get(), "audio-sink", audioSink, nullptr);
    GstRef<GstElement> videoSink = makeSink(videoSinkDescription(), "autovideosink");
    g_object_set(playbin.get(), "video-sink", videoSink.get(), nullptr);
    return playbin;
}

GstRef<GstElement> PipelineBuilder::buildRaw(const QString& path, GstElement* audioSink)
{
    GstRef<GstElement> pipeline = adoptFloating(gst_pipeline_new(nullptr));
    GstRef<GstElement> source = adoptFloating(gst_element_factory_make("filesrc", nullptr));
    GstRef<GstElement> parse = adoptFloating(gst_element_factory_make("rawaudioparse", nullptr));
    GstRef<GstElement> convert = adoptFloating(gst_element_factory_make("audioconvert", nullptr));
    GstRef<GstElement> resample =
        adoptFloating(gst_element_factory_make("audioresample", nullptr));
    if (!pipeline || !source || !parse || !convert || !resample)
        return {};
    // Adding takes the bin's own reference; ours go when the handles do.
    gst_bin_add_many(GST_BIN(pipeline.get()), source.get(), parse.get(), convert.get(),
                     resample.get(), audioSink, nullptr);
    g_object_set(source.get(), "location", QFile::encodeName(path).constData(), nullptr);
    g_object_set(parse.get(), "use-sink-caps", FALSE, "sample-rate", 44100, "num-channels", 2,
                 nullptr);
    gst_util_set_object_arg(G_OBJECT(parse.get()), "format", "pcm");
    gst_util_set_object_arg(G_OBJECT(parse.get()), "pcm-format", "s16le");
    if (!gst_element_link_many(source.get(), parse.get(), convert.get(), resample.get(),
                               audioSink, nullptr))
        return {};
    return pipeline;
}

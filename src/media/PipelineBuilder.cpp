/*
 * Chooses the sinks first, then one of three pipelines: the raw PCM chain, the chain from
 * WavChain, or playbin. build() gathers the results in one Built, and the steps it calls leave
 * their decisions in its flags. The audio sink comes first because each of the three needs it. A
 * sink or element that cannot be made leaves an empty pipeline, while a MIDI file that is not
 * rewritten simply plays from its own path.
 */
#include "PipelineBuilder.h"

#include "MidiRetime.h"
#include "PlatformSinks.h"
#include "WavChain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <functional>

using namespace media;

namespace {

const char* factoryName(GstElement* element)
{
    // An element that no factory made has none; the empty string keeps the comparisons below from
    // reading a null pointer. The name belongs to the factory and must not be freed.
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : "";
}

// Visits the direct children only. The GValue holds a reference to each child until it is reset,
// so a visitor that wants to keep the pointer must take a reference of its own.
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

// Only a fakesink directly inside an autoaudiosink counts, so one that was asked for by name gives
// false. Other bins are searched at any depth, because a sink parsed from a description is wrapped
// in a bin.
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

bool PipelineBuilder::isRawFile(const QString& path)
{
    // The last extension alone decides, whatever its case: "take.1.RAW" counts, "take.raw.wav"
    // does not.
    return QFileInfo(path).suffix().compare(QLatin1String("raw"), Qt::CaseInsensitive) == 0;
}

PipelineBuilder::Built PipelineBuilder::build(const QString& path, const MciOptions& options,
                                              bool pictures)
{
    Built built;
    built.raw = isRawFile(path);
    chooseAudioSink(built, options);
    if (!built.audioSink)
        return built;
    const std::optional<WavHeader> wav = built.raw ? std::nullopt : WavChain::needed(path);
    if (wav) {
        built.raw = true;
        built.pipeline = WavChain::build(path, *wav, built.audioSink.get());
        return built;
    }
    // Both hand-made chains return before a video sink is chosen, so wantsWindow and
    // picturesHeldBack stay false for them.
    if (built.raw) {
        built.pipeline = buildRaw(path, built.audioSink.get());
        return built;
    }
    GstRef<GstElement> videoSink = chooseVideoSink(built, options, pictures);
    // Kept in Built because the pipeline opens the copy by name, and a QTemporaryFile removes its
    // file when it is destroyed.
    built.copy = retimedMidi(path);
    if (videoSink)
        built.pipeline = buildPlaybin(built.copy ? built.copy->fileName() : path, built,
                                      videoSink.get());
    return built;
}

std::shared_ptr<QTemporaryFile> PipelineBuilder::retimedMidi(const QString& path)
{
    constexpr qint64 kLargestSong = 16 * 1024 * 1024; // MIDI files are kilobytes
    QFile file(path);
    // The cheap tests come before the file is read. peek() does not move the read position, so
    // readAll() still returns the song with its first four bytes.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestSong || file.peek(4) != "MThd")
        return nullptr;
    const QByteArray bytes = file.readAll();
    std::shared_ptr<QTemporaryFile> copy;
    const auto write = [&copy](const std::uint8_t* data, std::size_t size) {
        if (!copy) { // made only for a file that needs rewriting
            copy = std::make_shared<QTemporaryFile>(QDir::temp().filePath(
                QStringLiteral("gorble-player-XXXXXX.mid")));
            if (!copy->open())
                return false;
        }
        return copy->write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
    };
    const midi::RetimeResult song = midi::retime(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()), write);
    if (song.outcome != midi::Outcome::Rewritten || !copy->flush())
        return nullptr; // the file plays as it is
    return copy;
}

qint64 PipelineBuilder::knownLengthMs(const QString& path)
{
    // The size is 64-bit, so multiplying first does not overflow for real files and keeps the
    // milliseconds: 352800 bytes * 1000 / 176400 gives 2000 ms.
    if (isRawFile(path))
        return QFileInfo(path).size() * 1000 / kRawBytesPerSecond;
    return WavChain::lengthMs(path);
}

bool PipelineBuilder::audioOutputMissing(GstElement* audioSink)
{
    return audioSink && fellBackToFake(audioSink);
}

GstRef<GstElement> PipelineBuilder::parseSink(const QString& description)
{
    GError* error = nullptr;
    // TRUE puts ghost pads on the bin for pads the description leaves unlinked; without them the
    // bin could not be linked as a sink.
    GstElement* sink = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE,
                                                      &error);
    ErrorRef owned(error);
    return adoptFloating(sink);
}

// Without any sound output a silent sink stands in, so that a movie without sound still
// plays; the device fails the open when the file turns out to have sound.
void PipelineBuilder::chooseAudioSink(Built& built, const MciOptions& options)
{
    // A sink named in the options has no fallback: if it cannot be made, build() returns without a
    // pipeline and noAudioOutput stays false.
    if (!options.audioSink.isEmpty()) {
        built.audioSink = parseSink(options.audioSink);
        return;
    }
    built.audioSink = PlatformSinks::openAudioSink();
    if (built.audioSink)
        return;
    built.noAudioOutput = true;
    built.audioSink = adoptFloating(gst_element_factory_make("fakesink", nullptr));
    // A fakesink does not sync to the clock by default and would swallow the sound as fast as it
    // arrives.
    if (built.audioSink)
        g_object_set(built.audioSink.get(), "sync", TRUE, nullptr);
}

GstRef<GstElement> PipelineBuilder::chooseVideoSink(Built& built, const MciOptions& options,
                                                    bool pictures)
{
    // A named sink wins over the platform and over `pictures`. The two flags are set only where
    // the platform's sink draws in a window, so the order of these tests matters.
    if (!options.videoSink.isEmpty())
        return parseSink(options.videoSink);
    if (!PlatformSinks::drawsInWindow())
        return PlatformSinks::makeVideoSink();
    if (pictures) {
        built.wantsWindow = true;
        return PlatformSinks::makeVideoSink();
    }
    built.picturesHeldBack = true;
    return adoptFloating(gst_element_factory_make("fakesink", nullptr));
}

GstRef<GstElement> PipelineBuilder::buildPlaybin(const QString& path, Built& built,
                                                 GstElement* videoSink)
{
    GstRef<GstElement> playbin = adoptFloating(gst_element_factory_make("playbin", nullptr));
    CharRef uri(gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr));
    if (!playbin || !uri)
        return {};
    g_object_set(playbin.get(), "uri", uri.get(), "audio-sink", built.audioSink.get(),
                 "video-sink", videoSink, nullptr);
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
    // filesrc tells nothing about the format, so the parser must take it from these properties
    // instead of from its sink caps. They have to agree with kRawBytesPerSecond, or the length and
    // the sound drift apart.
    g_object_set(parse.get(), "use-sink-caps", FALSE, "sample-rate", 44100, "num-channels", 2,
                 nullptr);
    // Sets an enum property by its name, without needing the plugin's own enum type.
    gst_util_set_object_arg(G_OBJECT(parse.get()), "format", "pcm");
    gst_util_set_object_arg(G_OBJECT(parse.get()), "pcm-format", "s16le");
    // Elements must share a bin before they can be linked, so this follows the adding.
    if (!gst_element_link_many(source.get(), parse.get(), convert.get(), resample.get(),
                               audioSink, nullptr))
        return {};
    return pipeline;
}

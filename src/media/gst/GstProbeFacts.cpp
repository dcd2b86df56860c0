/*
 * Gathers the facts about the running GStreamer that a probe needs: four workaround flags, read at
 * once, and a function pointer that the probe can call later for a given codec number. That
 * function turns the number into caps and searches the registry for a decoder whose sink pad
 * accepts them.
 */
#include "media/gst/GstProbeFacts.h"

#include "media/gst/GstRef.h"
#include "media/gst/GstWorkarounds.h"

#include <gst/riff/riff-media.h>

using namespace media;

namespace {

// A decoder of any rank above none that takes these caps.
bool decoderTakes(const GstCaps* caps)
{
    GList* decoders = gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODER,
                                                            GST_RANK_MARGINAL);
    // FALSE lets caps that merely overlap a decoder's sink template count as a match. The filtered
    // list holds its own references, so both lists are freed.
    GList* taking = gst_element_factory_list_filter(decoders, caps, GST_PAD_SINK, FALSE);
    const bool found = taking != nullptr;
    gst_plugin_feature_list_free(taking);
    gst_plugin_feature_list_free(decoders);
    return found;
}

} // namespace

ProbeFacts GstProbeFacts::current()
{
    ProbeFacts facts;
    facts.oddWavData = GstWorkarounds::needed(Workaround::OddWavData);
    facts.monoAdpcmStamps = GstWorkarounds::needed(Workaround::MonoAdpcmStamps);
    facts.midiTempo = GstWorkarounds::needed(Workaround::MidiTempo);
    facts.midiLength = GstWorkarounds::needed(Workaround::MidiLength);
    facts.undecodableCodec = &GstProbeFacts::undecodableWavCodec;
    return facts;
}

// The decoder is found by the caps that GStreamer's RIFF library gives the codec's number.
QString GstProbeFacts::undecodableWavCodec(int formatTag)
{
    char* rawName = nullptr;
    // Only the codec number is given, with no format header or codec data. A number the library
    // doesn't know yields null caps, which counts as undecodable.
    CapsRef caps(gst_riff_create_audio_caps(guint16(formatTag), nullptr, nullptr, nullptr, nullptr,
                                            &rawName, nullptr));
    CharRef name(rawName);
    if (caps && decoderTakes(caps.get()))
        return {};
    // Pads to four hexadecimal digits: 85 becomes "0x0055".
    const QString number = QStringLiteral("0x%1").arg(formatTag, 4, 16, QLatin1Char('0'));
    return QStringLiteral("%1 (WAV codec %2)")
        .arg(name ? QString::fromUtf8(name.get()) : QStringLiteral("an unknown codec"), number);
}

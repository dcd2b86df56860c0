#include "media/gst/GstErrors.h"

#include "media/gst/GstRef.h"

#include <array>

namespace {

struct ErrorRule {
    GQuark (*domain)();
    int code; // -1: any code of the domain
    Failure result;
};

// First matching row wins, so specific codes come before a domain's catch-all.
const std::array kRules{
    ErrorRule{gst_resource_error_quark, GST_RESOURCE_ERROR_NOT_FOUND, Failure::Missing},
    ErrorRule{gst_resource_error_quark, GST_RESOURCE_ERROR_OPEN_READ, Failure::ReadFailed},
    ErrorRule{gst_resource_error_quark, GST_RESOURCE_ERROR_READ, Failure::ReadFailed},
    ErrorRule{gst_resource_error_quark, GST_RESOURCE_ERROR_SEEK, Failure::ReadFailed},
    ErrorRule{gst_resource_error_quark, GST_RESOURCE_ERROR_NOT_AUTHORIZED, Failure::AccessDenied},
    ErrorRule{gst_stream_error_quark, GST_STREAM_ERROR_TYPE_NOT_FOUND, Failure::UnknownFormat},
    ErrorRule{gst_stream_error_quark, GST_STREAM_ERROR_WRONG_TYPE, Failure::UnknownFormat},
    ErrorRule{gst_stream_error_quark, GST_STREAM_ERROR_NOT_IMPLEMENTED, Failure::UnknownFormat},
    ErrorRule{gst_stream_error_quark, GST_STREAM_ERROR_CODEC_NOT_FOUND, Failure::MissingDecoder},
    ErrorRule{gst_core_error_quark, GST_CORE_ERROR_MISSING_PLUGIN, Failure::MissingDecoder},
    ErrorRule{gst_stream_error_quark, -1, Failure::Damaged},
};

} // namespace

Failure GstErrors::fromBusError(quint32 domain, int code, bool missingPlugin, bool fromAudioSink)
{
    // A sink that cannot reach the sound output fails whatever the file is; but a stream
    // error names the file's data (caps that never agree, a decoder giving up), even when the
    // sink is the one that noticed it.
    if (fromAudioSink && domain != gst_stream_error_quark())
        return Failure::NoAudioOutput;
    if (missingPlugin)
        return Failure::MissingDecoder;
    for (const ErrorRule& rule : kRules) {
        if (rule.domain() == domain && (rule.code == -1 || rule.code == code))
            return rule.result;
    }
    return Failure::DeviceFailed;
}

Failure GstErrors::fromMessage(GstMessage* error, GstElement* audioSink, bool missingPlugin)
{
    GError* raw = nullptr;
    gst_message_parse_error(error, &raw, nullptr);
    const media::ErrorRef parsed(raw);
    GstObject* source = GST_MESSAGE_SRC(error);
    const bool fromSink = audioSink && (source == GST_OBJECT(audioSink) ||
                                        gst_object_has_as_ancestor(source, GST_OBJECT(audioSink)));
    return fromBusError(parsed->domain, parsed->code, missingPlugin, fromSink);
}

/*
 * Builds and recognises the bus message for a failed file read; both sides share one structure
 * name, so DeviceSession::eventOf can tell it from other element messages.
 */
#include "media/gst/FileFeed.h"

namespace {

constexpr const char* kReadFailedName = "gorble-read-failed";

} // namespace

GstMessage* FileFeed::readFailedMessage(GstObject* source, std::uint64_t offset, const char* reason)
{
    GstStructure* what = gst_structure_new(kReadFailedName, "offset", G_TYPE_UINT64, offset,
                                           "reason", G_TYPE_STRING, reason, nullptr);
    // The message takes ownership of the structure.
    return gst_message_new_element(source, what);
}

bool FileFeed::readFailed(GstMessage* message)
{
    return GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT &&
           gst_message_has_name(message, kReadFailedName);
}

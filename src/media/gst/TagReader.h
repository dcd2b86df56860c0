// Reads GStreamer's tag lists into MediaTags. A file's tags come in several messages during
// preroll and after (the demuxer's, then the parser's and decoder's with codec tags): each one
// is merged into what came before.
#pragma once

#include "media/base/MediaTags.h"

typedef struct _GstTagList GstTagList;

namespace media {

// Takes the title, artists and album that `tags` holds, and its first picture when `into`
// has none yet. True when `into` changed.
bool mergeTags(MediaTags& into, const GstTagList* tags);

} // namespace media

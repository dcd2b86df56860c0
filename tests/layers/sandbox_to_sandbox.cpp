// Compiled as part of the decoder's sandbox: its own header is in reach.
#include "media/sandbox/DecoderSandbox.h"

int layersSandboxToSandbox()
{
    return sandboxLayerBit(SandboxLayer::Seccomp) != 0 && !decoderReadOnlyPaths().empty() ? 0 : 1;
}

/*
 * Passes each decoder through ready() before handing it out: take() tries the one in m_ahead
 * first, then a fresh start, and refills m_ahead either way.
 */
#include "media/decoder/DecoderPool.h"

DecoderPool::DecoderPool(std::string helperPath) : m_helper(std::move(helperPath)) {}

// The decoder once it has said Ready; nullptr when it said anything else, ended, or took longer
// than the deadline.
std::unique_ptr<DecoderProcess> DecoderPool::ready(std::unique_ptr<DecoderProcess> decoder,
                                                   DecoderProcess::Deadline deadline)
{
    if (!decoder)
        return nullptr;
    decoderwire::Message message;
    // A decoder refused here is destroyed on return, and its destructor kills the process.
    if (decoder->next(message, deadline) != DecoderProcess::Next::Message ||
        message.kind != decoderwire::Kind::Ready)
        return nullptr;
    return decoder;
}

std::unique_ptr<DecoderProcess> DecoderPool::take(DecoderProcess::Deadline deadline,
                                                  std::string* why)
{
    std::unique_ptr<DecoderProcess> taken = ready(std::move(m_ahead), deadline);
    // Both tries share one absolute deadline, so time spent on the first is gone for the second.
    if (!taken)
        taken = ready(DecoderProcess::start(m_helper, why), deadline);
    if (!taken && why && why->empty())
        *why = "the decoder did not start in time";
    m_ahead = DecoderProcess::start(m_helper, nullptr);
    return taken;
}

void DecoderPool::prepare()
{
    if (!m_ahead)
        m_ahead = DecoderProcess::start(m_helper, nullptr);
}

// One decoder started ahead: spawned, set up and sandboxed while nothing waits for it, so that
// the next open finds one ready instead of waiting for a decoder's start. Each take() hands the
// ready one over (or starts one, when the one ahead died meanwhile) and starts the next.
//
// Like DecoderProcess::start, take() must run on a thread that lives as long as the decoders.
#pragma once

#include "media/decoder/DecoderProcess.h"

#include <memory>
#include <string>

class DecoderPool {
public:
    explicit DecoderPool(std::string helperPath);

    // A decoder that has said Ready, within the deadline; nullptr (and why) when none could be.
    std::unique_ptr<DecoderProcess> take(DecoderProcess::Deadline deadline, std::string* why);
    // Starts the one ahead now, when there is none yet (an open later finds it ready).
    void prepare();
    // The decoder started ahead (for the tests and the figures); nullptr when there is none.
    const DecoderProcess* ahead() const { return m_ahead.get(); }

private:
    std::unique_ptr<DecoderProcess> ready(std::unique_ptr<DecoderProcess> decoder,
                                          DecoderProcess::Deadline deadline);

    std::string m_helper;
    std::unique_ptr<DecoderProcess> m_ahead;
};

// What most of the program's tests start from: a session whose start-up tick has run, with a
// recorder that answers the modal windows the test brings up. The recorder goes before the
// session, while its windows still exist.
#pragma once

#include "AppSession.h"
#include "ModalRecorder.h"

namespace apptest {

class StartedSession : public AppSession {
public:
    StartedSession() { startup(); }

    ModalRecorder& recorder() { return m_recorder; }

private:
    ModalRecorder m_recorder;
};

} // namespace apptest

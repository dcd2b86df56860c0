/*
 * Turns whatever a handler throws into one message text: an Exception gives its Message, a
 * std::exception its what(), anything else a fixed text.
 */
#include "Guard.h"

#include "Exception.h"
#include "TApplication.h"

namespace tk {

void guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const Exception& e) {
        TApplication::handleException(e.Message);
    } catch (const std::exception& e) {
        TApplication::handleException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        TApplication::handleException(QStringLiteral("Unknown exception"));
    }
}

} // namespace tk

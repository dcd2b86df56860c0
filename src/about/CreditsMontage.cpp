/*
 * Plays a timed script into the text rows that glow over the rain. Each active tick raises one
 * counter, and that counter alone selects what is written, so a tick without a case leaves the
 * rows as they were. The title's glow-in builds on the values its previous step left behind, so
 * those ticks depend on running in order.
 */
#include "about/CreditsMontage.h"

#include "about/MessageRows.h"

namespace {
QByteArray spaces(int n)
{
    return QByteArray(n, ' ');
}
} // namespace

QByteArray CreditsMontage::titleText()
{
    return QByteArray("MAD BAZZO GORBLE'S MEDIA PLAYER") + spaces(5);
}

QByteArray CreditsMontage::authorText()
{
    return spaces(26) + "by orvald pime" + spaces(2);
}

QByteArray CreditsMontage::contactText()
{
    return spaces(17) + kContactAddress;
}

QByteArray CreditsMontage::versionText()
{
    return spaces(35) + "v0.9b";
}

bool CreditsMontage::montageration(bool active, MessageRows& rows)
{
    if (!active)
        return false;
    ++montagetick;
    const bool wrote = act(rows);
    // Restarting at 1, not 0, means the blanking of tick 1 never runs again: a replay keeps
    // the credits on screen while the title glows in afresh.
    if (montagetick == kRestartTick)
        montagetick = 1;
    return wrote;
}

bool CreditsMontage::act(MessageRows& rows) const
{
    constexpr int t = kTitleRow;
    switch (montagetick) {
    case 1: rows.blank(); break;
    case 53:
        // Assigning the whole text again drops the four spaces the last glow-in put in front, so a
        // replay does not push the title further right.
        rows.rowtext[t] = titleText();
        rows.rowradius[t] = 0;
        rows.rowpeak[t] = 175;
        rows.rowbase[t] = 1;
        break;
    case 54:
    case 56:
    case 58: brightenTitle(rows); break;
    case 55:
        brightenTitle(rows);
        rows.rowradius[t] = 2;
        break;
    case 60: showCredits(rows); break;
    default: return false;
    }
    return true;
}

// One step of the title's glow-in: ten levels brighter and one column further right.
void CreditsMontage::brightenTitle(MessageRows& rows)
{
    constexpr int t = kTitleRow;
    // The four steps take the peak from 175 to 215 and the base from 1 to 41, so neither byte
    // wraps.
    rows.rowpeak[t] = static_cast<quint8>(rows.rowpeak[t] + 10);
    rows.rowbase[t] = static_cast<quint8>(rows.rowbase[t] + 10);
    rows.rowtext[t].prepend(' ');
}

void CreditsMontage::showCredits(MessageRows& rows)
{
    rows.rowtext[kAuthorRow] = authorText();
    rows.rowtext[kContactRow] = contactText();
    // This row gets no glow below: it keeps peak 255, base 1 and radius 1 from the blanking on
    // tick 1.
    rows.rowtext[kVersionRow] = versionText();
    auto glow = [&rows](int r, int peak, int base, int radius) {
        rows.rowpeak[r] = static_cast<quint8>(peak);
        rows.rowbase[r] = static_cast<quint8>(base);
        rows.rowradius[r] = static_cast<quint8>(radius);
    };
    glow(kTitleRow, 255, 55, 2);
    glow(kAuthorRow, 255, 55, 1);
    glow(kContactRow, 225, 25, 1);
}

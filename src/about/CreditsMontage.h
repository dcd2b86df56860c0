// The About box's credits script: counts the ticks that find the box active and, at fixed
// ticks, writes the title, the credits, the contact address and the version into the rows.
#pragma once

#include <QByteArray>
#include <QtGlobal>

class MessageRows;

class CreditsMontage {
public:
    // One tick of the script. An inactive box neither counts nor changes anything, so the
    // montage pauses while the box is hidden or in the background. True when the tick wrote
    // the rows, so that the picture may look different.
    bool montageration(bool active, MessageRows& rows);

    static constexpr int kTitleRow = 7;
    static constexpr int kAuthorRow = 10;
    static constexpr int kContactRow = 12;
    static constexpr int kVersionRow = 14;
    static constexpr qint32 kRestartTick = 600000;

    // Kept short enough that its last letter and glow still fit inside the picture.
    static constexpr const char* kContactAddress = "gorble@example.org";

    static QByteArray titleText();
    static QByteArray authorText();
    static QByteArray contactText();
    static QByteArray versionText();

    qint32 montagetick = 0;

private:
    bool act(MessageRows& rows) const;
    static void brightenTitle(MessageRows& rows);
    static void showCredits(MessageRows& rows);
};

// The mascot sheet: 16 frames of 77 x 77, four to a row in index order, in a 308 x 385 true-
// colour image with room for 20; the spare cells of the last row are plain background.
// Each frame is drawn four times larger and scaled down, which antialiases the small details.
#include "Assets.h"
#include "MascotPose.h"

#include <QPainter>

namespace {

const QRgb kBackground = qRgb(183, 188, 255);
constexpr int kFrame = 77, kColumns = 4, kSupersample = 4;

QImage frame(int index)
{
    QImage big(kFrame * kSupersample, kFrame * kSupersample, QImage::Format_RGB32);
    big.fill(kBackground);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kSupersample, kSupersample);
    drawMascot(p, mascotPose(index));
    p.end();
    return big.scaled(kFrame, kFrame, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QImage makeMascotSheet()
{
    QImage sheet(kFrame * kColumns, kFrame * 5, QImage::Format_RGB32);
    sheet.fill(kBackground);
    QPainter p(&sheet);
    for (int i = 0; i < kMascotFrames; ++i)
        p.drawImage((i % kColumns) * kFrame, (i / kColumns) * kFrame, frame(i));
    return sheet;
}

// The pictures and the sound that the player ships, each made by one function.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

QImage makeSplash(); // 568 x 375, indexed to 256 colours
QImage makeIcon();   // 32 x 32, indexed to 16 colours
// The icon at each of iconSizes() for the desktop (size x size); 32 is makeIcon() itself.
const QList<int>& iconSizes();
QImage makeIconAt(int size);
QImage makeErrorPicture();  // 401 x 300, true colour (saved as JPEG)
QImage makeCriticalTitle(); // 270 x 123, true colour (saved as JPEG)
QImage makeCriticalMan();   // 340 x 406, true colour (saved as JPEG)
QImage makeOkGlyph();       // 32 x 16, indexed to 16 colours
QImage makeMascotSheet();   // 308 x 385, true colour: 16 frames of 77 x 77, four to a row
QByteArray makeJingleWav(); // a complete RIFF/WAVE file, 16-bit PCM

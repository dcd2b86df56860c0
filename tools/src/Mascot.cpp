#include "Assets.h"
QImage makeMascotSheet() { QImage i(308, 385, QImage::Format_RGB32); i.fill(qRgb(183,188,255)); return i; }

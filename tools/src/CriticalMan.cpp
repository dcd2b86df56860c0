#include "Assets.h"
QImage makeCriticalMan() { QImage i(340, 406, QImage::Format_RGB32); i.fill(Qt::black); return i; }

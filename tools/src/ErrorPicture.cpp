#include "Assets.h"
QImage makeErrorPicture() { QImage i(401, 300, QImage::Format_RGB32); i.fill(Qt::black); return i; }

// The About box's picture drawn the plain way: one painter text draw per character, in the
// order and with the rules of the fast renderer, for comparison in tests and benchmarks.
#pragma once

#include <QImage>

class MessageRows;
class RainField;

class ReferenceRenderer {
public:
    static QImage render(const RainField& field, const MessageRows& rows);
};

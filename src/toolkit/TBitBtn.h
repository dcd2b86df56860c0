// A push button with a glyph: a bitmap holding the normal glyph and, beside it, the greyed one
// for the disabled look. The bottom-left pixel's colour is transparent.
#pragma once

#include "TButton.h"

class TBitBtn : public TButton {
    Q_OBJECT
    Q_PROPERTY(QString Glyph READ Glyph WRITE setGlyph)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE setNumGlyphs)

public:
    explicit TBitBtn(QWidget* parent = nullptr);

    QString Glyph() const { return m_glyph; }
    void setGlyph(const QString& resource);
    int NumGlyphs() const { return m_numGlyphs; }
    void setNumGlyphs(int count);

private:
    QString m_glyph;
    int m_numGlyphs = 2;
};

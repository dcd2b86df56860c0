// A list of equally sized pictures, stored as one sheet with the pictures laid in index order,
// as many to a row as fit the sheet's width.
#pragma once

#include "TComponent.h"

#include <QImage>

class TCanvas;

class TImageList : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Width MEMBER m_width)
    Q_PROPERTY(int Height MEMBER m_height)
    Q_PROPERTY(bool Masked MEMBER m_masked)
    Q_PROPERTY(int Count MEMBER m_count)
    Q_PROPERTY(QString Sheet READ Sheet WRITE setSheet)

public:
    explicit TImageList(QObject* owner = nullptr);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return m_count; }
    QString Sheet() const { return m_resource; }
    void setSheet(const QString& resource);
    // Picture `index`, or a null image for an index outside the list.
    QImage frame(int index) const;
    // Draws picture `index` with its top-left corner at (x, y).
    void Draw(TCanvas* canvas, int x, int y, int index) const;

private:
    const QImage& sheet() const;
    // Where picture `index` lies on the sheet; a null rectangle outside the list.
    QRect frameArea(int index) const;

    QString m_resource;
    mutable QImage m_sheet; // decoded on first use
    int m_width = 16;
    int m_height = 16;
    int m_count = 0;
    bool m_masked = true;
};

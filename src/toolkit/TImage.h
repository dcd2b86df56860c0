// A picture: loaded from a resource by the layout (read when it is first shown or used), or
// drawn through its canvas, whose bitmap is made at the control's size on first use.
#pragma once

#include "TCanvas.h"
#include "TControl.h"

#include <QImage>
#include <memory>

class TImage : public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Picture READ Picture WRITE setPicture)
    Q_PROPERTY(bool Stretch MEMBER m_stretch)
    Q_PROPERTY(bool Center MEMBER m_center)
    Q_PROPERTY(bool Transparent MEMBER m_transparent)

public:
    explicit TImage(QWidget* parent = nullptr);

    QString Picture() const { return m_resource; }
    void setPicture(const QString& resource);
    void setImage(const QImage& image);
    const QImage& image() const;
    // The bitmap behind the canvas (created on first use) and the canvas over it.
    QImage& Bitmap();
    TCanvas* Canvas();
    // Asks for a repaint after the bitmap changed.
    void Repaint() { update(); }
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool on) { m_transparent = on; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_resource;
    mutable QImage m_image;
    mutable bool m_pictureDecoded = true; // false while a layout's picture waits to be read
    std::unique_ptr<TCanvas> m_canvas;
    bool m_stretch = false;
    bool m_center = false;
    bool m_transparent = false;
};

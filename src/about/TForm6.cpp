#include "about/TForm6.h"

#include "about/GlyphAtlas.h"
#include "about/RainRenderer.h"

TForm6* Form6 = nullptr;

namespace {
// The glyph masks are the same for every frame and every window: made once, on first use.
const GlyphAtlas& glyphAtlas()
{
    static const GlyphAtlas atlas;
    return atlas;
}
} // namespace

TForm6::TForm6() = default;

TForm6::~TForm6() = default;

void TForm6::initializeraincodeform(TObject*)
{
    TCanvas* canvas = raincode->Canvas();
    canvas->BrushStyle = TCanvas::bsSolid;
    canvas->BrushColor = tk::clBlack;
    // One pixel past the picture on the right and at the bottom; the image clips it.
    canvas->FillRect(0, 0, RainRenderer::kWidth + 1, RainRenderer::kHeight + 1);
    // The image paints every pixel of itself: nothing beneath needs painting first.
    raincode->setAttribute(Qt::WA_OpaquePaintEvent);
    m_field.seed();
    m_rows.blank();
    for (TLabel* label : {Label1, Label2, Label3, Label4, Label5})
        label->setCaption(QString());
}

// The picture is what the field and the rows give on every tick. While nobody can see it the
// work is skipped, and showing the box rebuilds it before its first paint. A tick after which
// neither the letters, the levels nor the rows changed gives the same picture again, so it
// draws nothing; otherwise only the pixels that differ reach the screen. Every frame shown is
// the one the current field and rows give.
void TForm6::updateprocedure(TObject*)
{
    raincode->setTransparent(false);
    if (m_stale && raincode->isVisible())
        redraw();
}

void TForm6::redraw()
{
    m_stale = false;
    RainRenderer& renderer = this->renderer();
    renderer.render(m_field, m_rows);
    const QRegion changed = renderer.widenChanges(raincode->Bitmap());
    // One rectangle around what changed: under a clip of several rectangles Qt's raster engine
    // copies the picture span by span, spread over its thread pool, where a single rectangle
    // is copied line by line at once. Outside the changes the picture repaints as it was.
    if (!changed.isEmpty())
        raincode->update(changed.boundingRect());
}

// The glyph atlas (every character drawn once) is made when the picture is first shown, not
// when the window is created at start-up.
RainRenderer& TForm6::renderer()
{
    if (!m_renderer)
        m_renderer = std::make_unique<RainRenderer>(glyphAtlas());
    return *m_renderer;
}

void TForm6::showEvent(QShowEvent* event)
{
    if (raincode != nullptr) { // made by the layout, which a bare window lacks
        m_stale = true;
        redraw();
    }
    TForm::showEvent(event);
}

// New drops only mark columns; nothing is drawn until rainer lights a cell.
void TForm6::second1(TObject*)
{
    m_field.second1();
}

void TForm6::eighthundred(TObject*)
{
    m_field.eighthundred();
    m_stale = true;
}

void TForm6::rainer(TObject*)
{
    m_field.rainer();
    m_stale = true;
}

void TForm6::montageration(TObject*)
{
    if (m_montage.montageration(Active(), m_rows))
        m_stale = true;
}

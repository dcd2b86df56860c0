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
    canvas->FillRect(0, 0, 326, 176);
    // The surface's text font (the monospace stand-in at 8 points) lives in the glyph atlas,
    // which draws every character once, up front.
    m_renderer = std::make_unique<RainRenderer>(glyphAtlas());
    m_field.seed();
    m_rows.blank();
    for (TLabel* label : {Label1, Label2, Label3, Label4, Label5})
        label->setCaption(QString());
}

// The picture is rebuilt from the field on every tick; while nobody can see it the work is
// skipped, and showing the box rebuilds it before its first paint, so every frame that reaches
// the screen is the one the current field and rows give.
void TForm6::updateprocedure(TObject*)
{
    raincode->setTransparent(false);
    if (raincode->isVisible())
        redraw();
}

void TForm6::redraw()
{
    m_renderer->render(m_field, m_rows);
    m_renderer->widen(raincode->Bitmap());
    raincode->Repaint();
}

void TForm6::showEvent(QShowEvent* event)
{
    if (m_renderer)
        redraw();
    TForm::showEvent(event);
}

void TForm6::second1(TObject*)
{
    m_field.second1();
}

void TForm6::eighthundred(TObject*)
{
    m_field.eighthundred();
}

void TForm6::rainer(TObject*)
{
    m_field.rainer();
}

void TForm6::montageration(TObject*)
{
    m_montage.montageration(Active(), m_rows);
}

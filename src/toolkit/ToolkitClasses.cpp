#include "ToolkitClasses.h"

#include "FormLoader.h"
#include "TBevel.h"
#include "TBitBtn.h"
#include "TButton.h"
#include "TGauge.h"
#include "TImage.h"
#include "TImageList.h"
#include "TLabel.h"
#include "TMenuItem.h"
#include "TOpenDialog.h"
#include "TPanel.h"
#include "TPopupMenu.h"
#include "TShape.h"
#include "TTimer.h"
#include "Types.h"

#include <algorithm>

namespace tk {

void registerToolkitClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    FormLoader::registerClass<TLabel>("TLabel");
    FormLoader::registerClass<TShape>("TShape");
    FormLoader::registerClass<TBevel>("TBevel");
    FormLoader::registerClass<TImage>("TImage");
    FormLoader::registerClass<TPanel>("TPanel");
    FormLoader::registerClass<TButton>("TButton");
    FormLoader::registerClass<TBitBtn>("TBitBtn");
    FormLoader::registerClass<TGauge>("TGauge");
    FormLoader::registerClass<TTimer>("TTimer");
    FormLoader::registerClass<TPopupMenu>("TPopupMenu");
    FormLoader::registerClass<TMenuItem>("TMenuItem");
    FormLoader::registerClass<TOpenDialog>("TOpenDialog");
    FormLoader::registerClass<TImageList>("TImageList");
}

QFont makeFont(const QString& name, int height, bool bold, bool italic)
{
    QFont font(fontFamilyFor(name));
    if (height < 0)
        font.setPixelSize(-height);
    else if (height > 0)
        font.setPixelSize(height * 3 / 4); // cell height: roughly the character height
    // "Small Fonts" is a narrow face for tiny captions: a condensed, slightly smaller stand-in
    // keeps captions such as "gorble >>" inside their labels.
    if (name == QLatin1String("Small Fonts")) {
        font.setPixelSize(std::max(6, font.pixelSize() - 1));
        font.setStretch(QFont::SemiCondensed);
    }
    // "MS Sans Serif" sets five characters in the width that DejaVu Sans needs for four: at
    // four fifths of its width the stand-in wraps every text of the error windows into as
    // many lines of the same 13-pixel pitch, so five lines fill the error text's box whole.
    if (name == QLatin1String("MS Sans Serif"))
        font.setStretch(80);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace tk

/*
 * Fills Label3 from the error text of Form1's player, with two texts replaced and others shown as
 * they come; Form1 and its MediaPlayer1 must exist by then.
 */
#include "errors/TForm5.h"

#include "main_window/TForm1.h"

TForm5* Form5 = nullptr;

void TForm5::refresherror(TObject*)
{
    const QString text = Form1->MediaPlayer1->ErrorMessage();
    Label3->setCaption(text);
    if (text == QLatin1String("A problem occurred in initializing MCI."))
        Label3->setCaption(QStringLiteral("The file has probably been infected with a virus... "
                                          "Maybe you should find... the cure."));
    // The match is exact, down to the two spaces after the first full stop.
    if (text == QLatin1String("Cannot find the specified file.  Make sure the path and "
                              "filename are correct."))
        Label3->setCaption(QStringLiteral("I have a problem, Morpheus. And it came when I tried "
                                          "to open your file... It seems that the file no "
                                          "longer exists."));
}

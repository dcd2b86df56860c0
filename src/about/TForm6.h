// The About box: green letters falling on a black picture while the program's name and its
// credits glow in on a timed script. Its field and rows live as long as the window, which the
// application creates at start and keeps for the whole run; its timers run from creation on.
#pragma once

#include "about/CreditsMontage.h"
#include "about/MessageRows.h"
#include "about/RainField.h"
#include "toolkit/TButton.h"
#include "toolkit/TForm.h"
#include "toolkit/TImage.h"
#include "toolkit/TLabel.h"
#include "toolkit/TPanel.h"
#include "toolkit/TTimer.h"

#include <memory>

class RainRenderer;

class TForm6 : public TForm {
    Q_OBJECT
    Q_PROPERTY(TPanel* Panel1 MEMBER Panel1)
    Q_PROPERTY(TImage* raincode MEMBER raincode)
    Q_PROPERTY(TLabel* Label1 MEMBER Label1)
    Q_PROPERTY(TLabel* Label2 MEMBER Label2)
    Q_PROPERTY(TLabel* Label3 MEMBER Label3)
    Q_PROPERTY(TLabel* Label4 MEMBER Label4)
    Q_PROPERTY(TLabel* Label5 MEMBER Label5)
    Q_PROPERTY(TButton* Button1 MEMBER Button1)
    Q_PROPERTY(TTimer* updateabout MEMBER updateabout)
    Q_PROPERTY(TTimer* OncePerSecond MEMBER OncePerSecond)
    Q_PROPERTY(TTimer* eightinterval MEMBER eightinterval)
    Q_PROPERTY(TTimer* rainrefresh MEMBER rainrefresh)
    Q_PROPERTY(TTimer* gorblimer MEMBER gorblimer)

public:
    TForm6();
    ~TForm6() override;

    TPanel* Panel1 = nullptr;
    TImage* raincode = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TButton* Button1 = nullptr;
    TTimer* updateabout = nullptr;
    TTimer* OncePerSecond = nullptr;
    TTimer* eightinterval = nullptr;
    TTimer* rainrefresh = nullptr;
    TTimer* gorblimer = nullptr;

    Q_INVOKABLE void initializeraincodeform(TObject* Sender);
    Q_INVOKABLE void updateprocedure(TObject* Sender);
    Q_INVOKABLE void second1(TObject* Sender);
    Q_INVOKABLE void eighthundred(TObject* Sender);
    Q_INVOKABLE void rainer(TObject* Sender);
    Q_INVOKABLE void montageration(TObject* Sender);

    const RainField& field() const { return m_field; }
    const MessageRows& rows() const { return m_rows; }
    const CreditsMontage& montage() const { return m_montage; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();
    RainRenderer& renderer();

    RainField m_field;
    MessageRows m_rows;
    CreditsMontage m_montage;
    std::unique_ptr<RainRenderer> m_renderer;
    bool m_stale = true; // the field or the rows changed since the picture was last made
};

extern TForm6* Form6;

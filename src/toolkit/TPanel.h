// A panel: a filled, bevelled container for other controls.
#pragma once

#include "TControl.h"

class TPanel : public TControl {
    Q_OBJECT
    Q_PROPERTY(TPanelBevel BevelInner MEMBER m_inner)
    Q_PROPERTY(TPanelBevel BevelOuter MEMBER m_outer)

public:
    // Shared by both bevels; bvNone draws nothing and takes no room, so an inner bevel without an
    // outer one lies on the panel's edge.
    enum TPanelBevel { bvNone, bvLowered, bvRaised };
    Q_ENUM(TPanelBevel)

    explicit TPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPanelBevel m_inner = bvNone;
    TPanelBevel m_outer = bvRaised;
};

// The buttons of the player bar and sets of them: which buttons show, which are coloured,
// which respond. A set is written in the layout as an int, bit n for the button of value n
// (384 is record and eject); in code it is this type.
#pragma once

#include <initializer_list>

enum TMPBtnType { btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject };

class ButtonSet {
public:
    // The bar's nine buttons.
    static constexpr int kButtonKinds = 9;

    constexpr ButtonSet() = default;
    constexpr ButtonSet(std::initializer_list<TMPBtnType> buttons)
    {
        for (const TMPBtnType button : buttons)
            m_bits |= bit(button);
    }
    // A set as the layout writes it; bits beyond the nine buttons are dropped.
    static constexpr ButtonSet fromInt(int bits) { return ButtonSet(bits & kAllBits); }
    static constexpr ButtonSet all() { return ButtonSet(kAllBits); }

    constexpr ButtonSet with(TMPBtnType button) const { return ButtonSet(m_bits | bit(button)); }
    constexpr ButtonSet without(TMPBtnType button) const
    {
        return ButtonSet(m_bits & ~bit(button));
    }
    // False for a value that is no button.
    constexpr bool has(int button) const
    {
        return button >= 0 && button < kButtonKinds && ((m_bits >> button) & 1) != 0;
    }
    // The set as the layout's properties take it.
    constexpr int toInt() const { return m_bits; }

    friend constexpr bool operator==(ButtonSet, ButtonSet) = default;

private:
    static constexpr int kAllBits = (1 << kButtonKinds) - 1;
    static constexpr int bit(TMPBtnType button) { return 1 << button; }
    explicit constexpr ButtonSet(int bits) : m_bits(bits) {}

    int m_bits = 0;
};

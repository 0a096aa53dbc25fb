#pragma once

#include "dialleddigitsrecorder.h"

#include <string_view>

// Notes what a console dials as the extension's dialled digits, through another recorder, but for a
// leading "0" that seizes a line for an extension with nothing dialled yet: the PBX reports that seizure
// as the extension's external-call state, not as a digit, and the engine notes the "0" itself then.
// Noted (or relayed to the workstations) here too, the call would be stored with "00" before its number,
// and called back or redialled wrongly.
class NumberDigitsRecorder : public DialledDigitsRecorder {
public:
    static constexpr char kAnyLineDigit = '0';

    // Whether the first character of the text dialled is that "0": the extension has nothing dialled yet
    // (idle before the off-hook, or off hook waiting for a selection) and nothing goes before the text.
    static bool SeizesLineFirst(std::string_view text, bool nothingDialledYet)
    {
        return nothingDialledYet && !text.empty() && text.front() == kAnyLineDigit;
    }

    // `next` may be null: nothing is noted. With `seizesLine` the first digit is left to the engine.
    NumberDigitsRecorder(DialledDigitsRecorder* next, bool seizesLine) : m_next(next), m_skip(seizesLine) {}

    bool LeavesNextDigitToEngine() const override { return m_skip; }

    void AppendDialledDigits(std::uint8_t pbx, std::uint8_t extension, const QString& digits) override
    {
        if (m_skip)
            m_skip = false;
        else if (m_next)
            m_next->AppendDialledDigits(pbx, extension, digits);
    }

private:
    DialledDigitsRecorder* m_next;
    bool m_skip;
};

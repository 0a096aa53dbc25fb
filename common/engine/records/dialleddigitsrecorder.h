#pragma once

#include <QString>

#include <cstdint>

// Where DialNumber notes each digit it has sent (the engine's database appends it to the extension's
// dialled digits). Its outcome does not affect the dialling.
class DialledDigitsRecorder {
public:
    virtual ~DialledDigitsRecorder() = default;
    virtual void AppendDialledDigits(std::uint8_t pbx, std::uint8_t extension, const QString& digits) = 0;
    // Whether the next digit sent is the engine's to note and to tell the workstations about: the console
    // then neither notes nor relays it, so every copy of the number holds it once.
    virtual bool LeavesNextDigitToEngine() const { return false; }
};

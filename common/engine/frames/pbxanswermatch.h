#pragma once

#include <cstdint>
#include <span>

// Whether a frame from the PBX can be the answer to a request frame, by what the answer itself names.
// The PBX answers in the order it was asked, but an answer that comes after its request was given up
// reaches the channel while a later request waits: these tell the two apart.
enum class PbxAnswerFit {
    kNone,             // names another request (or is no frame): not this request's answer
    kData,             // the request's code and, for a read of one object, that object
    kAcknowledgement,  // an acknowledgement echoing the request's command
};

// The objects named by the answers checked: a programming or status read names its object type and index
// (payload bytes 0 and 1; the system's record its type alone), a wake-up read its extension (byte 0).
// Other answers are known by their code alone.
PbxAnswerFit FitOfAnswer(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer);

// Whether a programming read's answer payload names the object asked for.
bool ProgrammingAnswerNames(std::span<const std::uint8_t> payload, std::uint8_t objectType, std::uint8_t index);
// Whether a wake-up read's answer payload names the extension asked for.
bool WakeUpAnswerNames(std::span<const std::uint8_t> payload, std::uint8_t extension);

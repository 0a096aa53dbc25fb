// Which request a PBX answer belongs to, by what the answer names.
#include "pbxanswermatch.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The header goes in front of the payload already built, so g++ 12 at -O2 sees no copy into a 4-byte buffer
// (its -Warray-bounds false positive).
Bytes Frame(std::uint8_t code, Bytes payload)
{
    // The length is cut to one byte, so a payload over 255 bytes would wrap. Every payload in
    // these cases is at most 6 bytes; for example, Frame(41, {3}) yields {0x16, 0x16, 41, 1, 3}.
    const auto length = static_cast<std::uint8_t>(payload.size());
    // Frame layout as the answer matcher receives it: two 0x16 bytes, the frame code, then the
    // payload length, followed by the payload.
    const std::uint8_t header[] = {0x16, 0x16, code, length};
    payload.insert(payload.begin(), std::begin(header), std::end(header));
    return payload;
}

// Table-driven test: each case pairs a request frame with a candidate answer and the fit
// FitOfAnswer must report for that pair.
TEST(PbxAnswerMatch, AnAnswerFitsTheRequestItNames)
{
    // One row of the table; `what` names the row in any failure message.
    struct Case {
        const char* what;
        Bytes request;
        Bytes answer;
        PbxAnswerFit expected;
    };
    // Read answers fit as kData only when they carry the request's code and repeat the object it
    // names. A code-41 request for {3} accepts an answer starting with 3 but not one starting with
    // 2. Code-32 answers fit as kAcknowledgement only when their first payload byte is the
    // request's code: 39 matches a code-39 command, and 35 does not.
    const Case cases[] = {
        {"wake-up of the extension", Frame(41, {3}), Frame(41, {3, 1, 6, 30, 0, 0}), PbxAnswerFit::kData},
        {"wake-up of another extension", Frame(41, {3}), Frame(41, {2, 1, 6, 30, 0, 0}), PbxAnswerFit::kNone},
        {"extension programming", Frame(33, {1, 4}), Frame(33, {1, 4, 0, 1}), PbxAnswerFit::kData},
        {"another extension's programming", Frame(33, {1, 4}), Frame(33, {1, 5, 0, 1}), PbxAnswerFit::kNone},
        {"a line's programming", Frame(33, {1, 4}), Frame(33, {2, 4, 0, 1}), PbxAnswerFit::kNone},
        {"system programming asked with the PBX index", Frame(33, {0, 1}), Frame(33, {0, 0, 9}), PbxAnswerFit::kData},
        {"status of the object", Frame(34, {2, 1}), Frame(34, {2, 1, 0, 0, 0, 0, 0}), PbxAnswerFit::kData},
        {"status of another object", Frame(34, {2, 1}), Frame(34, {2, 0, 0, 0, 0, 0, 0}), PbxAnswerFit::kNone},
        {"clock", Frame(37, {}), Frame(37, {1, 2, 26, 4, 5, 6}), PbxAnswerFit::kData},
        {"a read answered by another read", Frame(41, {3}), Frame(33, {1, 3, 0}), PbxAnswerFit::kNone},
        {"acknowledgement of the command", Frame(39, {3, 1, 6, 30, 0}), Frame(32, {39, 0, 0}),
         PbxAnswerFit::kAcknowledgement},
        {"acknowledgement of another command", Frame(39, {3, 1, 6, 30, 0}), Frame(32, {35, 0, 0}),
         PbxAnswerFit::kNone},
        {"acknowledgement for a read", Frame(41, {3}), Frame(32, {41, 1, 0}), PbxAnswerFit::kAcknowledgement},
        {"no frame", Frame(41, {3}), Bytes{1, 2, 3, 4, 5}, PbxAnswerFit::kNone},
    };
    // EXPECT rather than ASSERT, so every row runs even after one fails, and `what` identifies the
    // failing row.
    for (const Case& c : cases)
        EXPECT_EQ(FitOfAnswer(c.request, c.answer), c.expected) << c.what;
}

}  // namespace

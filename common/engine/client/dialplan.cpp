/*
 * Turns a number into one dial step per character. Each sent character gets either the usual pause
 * or the long prefix pause after it; the long one is chosen by a few flags set at the first four
 * positions, depending on the first character.
 */
#include "dialplan.h"

namespace {

constexpr std::chrono::milliseconds kDigitPause{250};
constexpr std::chrono::milliseconds kPrefixPause{2000};
constexpr std::chrono::milliseconds kSkipPause{100};

bool IsDialCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '#' || c == '*' || c == 'F' || c == 'P';
}

}  // namespace

std::vector<DialStep> PlanDial(std::string_view text)
{
    std::vector<DialStep> steps;
    steps.reserve(text.size());
    bool longPause = false;
    bool afterLinePrefix = false;      // '6', '*' or '8' first
    bool afterTwoDigitPrefix = false;  // '8' first: the prefix is one digit longer
    const char first = text.empty() ? '\0' : text.front();

    for (std::size_t i = 0; i < text.size(); ++i) {
        // A single character never gets a long pause; the prefix rules apply only to texts of two
        // or more characters.
        if (text.size() > 1) {
            if (i == 0) {
                longPause = first == '0';
                afterLinePrefix = first == '6' || first == '*' || first == '8';
            } else if (i == 1) {
                // "8123" traced: '8' and '1' get 250 ms, then i == 2 and i == 3 set longPause from
                // afterTwoDigitPrefix, so '2' and '3' get 2000 ms.
                if (first == '8') {
                    afterLinePrefix = false;
                    afterTwoDigitPrefix = true;
                } else if (afterLinePrefix) {
                    // "6123" traced: '6' gets 250 ms, '1' gets 2000 ms here, and '2' gets 2000 ms
                    // at i == 2 through afterLinePrefix, while '3' gets 250 ms.
                    longPause = true;
                }
            } else if (i == 2) {
                longPause = longPause || afterLinePrefix || afterTwoDigitPrefix;
            } else if (i == 3) {
                longPause = longPause || afterTwoDigitPrefix;
            }
        }
        const char character = text[i];
        if (!IsDialCharacter(character)) {
            // A skipped character keeps a pause asked for: it comes after the next one sent.
            steps.push_back({character, false, kSkipPause});
            continue;
        }
        steps.push_back({character, true, longPause ? kPrefixPause : kDigitPause});
        longPause = false;
    }
    return steps;
}

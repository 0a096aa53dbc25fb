#pragma once

#include <chrono>
#include <string_view>
#include <vector>

// One character of a number as it is dialled: sent to the PBX alone, or skipped (not a dial character),
// and the pause that follows it before the next one, so that the PBX takes an outside-line prefix first.
struct DialStep {
    char character = '\0';
    bool sent = false;
    std::chrono::milliseconds pauseAfter{0};
};

// The steps of a number, one per character: 0-9, '#', '*', 'F' and 'P' are sent and followed by 250 ms,
// or by 2000 ms where an outside-line prefix needs the PBX to catch up (after a leading '0'; after the
// second and third characters behind '6' or '*'; after the third and fourth behind '8'); anything else is
// skipped after 100 ms. CEngineClient::DialNumber dials them in a row; a caller that must not hold its
// thread runs each step from a timer.
std::vector<DialStep> PlanDial(std::string_view text);

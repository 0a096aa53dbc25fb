#include "terminationmessage.h"

#include "messagetarget.h"

TerminationMessage::TerminationMessage(MessageTarget& target, std::uint32_t message, std::uint64_t wParam)
{
    connect(&m_request, &TerminationRequest::requested, this,
            [&target, message, wParam] { target.Post(message, wParam, 0); });
}

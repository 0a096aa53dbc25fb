/*
 * Builds the text of one socket failure from the operation's name and the errno it left, and keeps
 * both for callers. ErrorMessage rebuilds the same text that the runtime_error carries.
 */
#include "blockingsocketexception.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::string MessageOf(const std::string& operation, int errorCode)
{
    return errorCode != 0 ? operation + " error #" + std::to_string(errorCode) : operation + " error";
}

}  // namespace

CBlockingSocketException::CBlockingSocketException(const std::string& operation, int errorCode)
    : std::runtime_error(MessageOf(operation, errorCode)), m_operation(operation), m_errorCode(errorCode)
{
}

bool CBlockingSocketException::IsInterrupted() const
{
    return m_errorCode == EINTR;
}

std::string CBlockingSocketException::ErrorMessage() const
{
    return MessageOf(m_operation, m_errorCode);
}

bool CBlockingSocketException::GetErrorMessage(char* buffer, std::size_t size) const
{
    // A null or empty buffer gets nothing written, yet the result is still true.
    if (!buffer || size == 0)
        return true;
    const std::string text = ErrorMessage();
    // Leaves room for the terminator: a 20-character text in an 8-byte buffer copies 7 characters
    // and puts the terminator at index 7.
    const std::size_t count = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return true;
}

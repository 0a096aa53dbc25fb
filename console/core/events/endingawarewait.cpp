/*
 * Gives the wait up once the program's end is requested, and otherwise asks the notice.
 */
#include "endingawarewait.h"

#include "terminationmessage.h"

bool EndingAwareWait::KeepWaiting() { return !TerminationMessage::IsRequested() && m_notice.KeepWaiting(); }

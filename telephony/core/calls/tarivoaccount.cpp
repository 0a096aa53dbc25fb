/*
 * Hands a stay's account to the rating program in one of two ways: by posting its fields as window
 * messages to an instance that is already running, or by starting the program with every field
 * packed into one command-line argument. The post path reports when no instance runs, so the
 * caller can start one instead of posting.
 */
#include "tarivoaccount.h"

#include "oledatetext.h"
#include "tarivowindow.h"

#include <QProcess>

QString TarivoAccountArgument(const TarivoAccount& account, const QLocale& locale)
{
    return TarivoProgramPath() + QStringLiteral(" -SOURCE:BILL") + QStringLiteral(" -INIT:") +
           FormatOleDate(account.start, locale) + QStringLiteral(" -END:") + FormatOleDate(account.end, locale) +
           QStringLiteral(" -PBX:%1").arg(account.pbxIdentifier) + QStringLiteral(" -DER:%1").arg(account.extension) +
           QStringLiteral(" -APPLY:1") + QStringLiteral(" -CLOSE:1");
}

TarivoPost PostTarivoAccount(const TarivoAccount& account)
{
    // Without the program's window no message can arrive, and NotRunning lets the caller start the
    // program on the account instead.
    if (!FindTarivoWindow())
        return TarivoPost::NotRunning;
    // The account is billed once its show message is in; the last two only tidy Tarivo's window.
    const bool billed =
        PostToTarivo(kTarivoAccountPbx, static_cast<std::uint64_t>(account.pbxIdentifier)) &&
        PostToTarivo(kTarivoAccountExtension, static_cast<std::uint64_t>(account.extension)) &&
        PostDateToTarivo(kTarivoAccountStart, account.start) && PostDateToTarivo(kTarivoAccountEnd, account.end) &&
        PostToTarivo(kTarivoShowAccount);
    if (!billed)
        return TarivoPost::Failed;
    // The activation is posted only after the close was posted.
    if (PostToTarivo(kTarivoCloseAccount))
        PostToTarivo(kTarivoActivate);
    return TarivoPost::Delivered;
}

bool StartTarivoAccount(const TarivoAccount& account, const QLocale& locale)
{
    return QProcess::startDetached(TarivoProgramPath(), {TarivoAccountArgument(account, locale)}, TarivoProgramFolder());
}

#include "databasefailuretext.h"

#include "stringtable.h"

namespace {
constexpr unsigned kServerAnswersString = 19300;
constexpr unsigned kCheckCredentialsString = 19301;
constexpr unsigned kCheckServerString = 19302;
}  // namespace

QString DatabaseFailureText(const QString& lastError)
{
    const QString reason = lastError.simplified();
    if (reason.isEmpty())
        return {};
    // libpq's "password authentication failed" and "no password supplied" alike: the credentials are wrong.
    const bool credentials = reason.contains(QStringLiteral("password"), Qt::CaseInsensitive);
    return LoadResString(kServerAnswersString).arg(reason) + u'\n' +
           LoadResString(credentials ? kCheckCredentialsString : kCheckServerString);
}

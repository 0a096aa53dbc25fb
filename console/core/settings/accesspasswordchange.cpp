/*
 * Checks a password change against the stored salted hash and replaces the hash only when every
 * check passes.
 */
#include "accesspasswordchange.h"

#include "installationsettings.h"

PasswordChangeOutcome ChangeAccessPassword(SaltedPassword& stored, const QString& oldPassword,
                                           const QString& newPassword, const QString& repeated)
{
    // Entry errors are tested first, so an empty or mismatched entry is reported even when the old
    // password is also wrong.
    if (newPassword.isEmpty() || repeated != newPassword)
        return PasswordChangeOutcome::EntryError;
    if (!InstallationSettings::CheckAccessPassword(stored, oldPassword))
        return PasswordChangeOutcome::WrongOld;
    if (newPassword.size() > InstallationSettings::kAccessPasswordMaxLength)
        return PasswordChangeOutcome::TooLong;
    stored = SaltedPassword::FromText(newPassword);
    return PasswordChangeOutcome::Accepted;
}

#include "sqldialect.h"

QString SqlDialect::AddColumn(const QString& table, const QString& column, const QString& declaredType) const
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, ColumnType(declaredType));
}

bool SqlDialect::IsDateColumn(const QSqlDatabase&, const QString&, const QString&) const { return false; }

bool SqlDialect::ServerAnswers(const DbParameters&, const QString&, bool, const std::function<bool()>&, QString&) const
{
    return true;
}

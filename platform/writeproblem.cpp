#include "writeproblem.h"

#include <QSaveFile>

QString WriteProblem(const QString& path)
{
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    probe.cancelWriting();
    return QStringLiteral("the file cannot be written");
}

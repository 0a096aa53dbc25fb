#include "buildtreepaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kCacheFile = QStringLiteral("CMakeCache.txt");
const QByteArray kSourceEntry = QByteArrayLiteral("CMAKE_HOME_DIRECTORY:INTERNAL=");

QString FindBuildTree()
{
    QDir folder(QCoreApplication::applicationDirPath());
    do {
        if (folder.exists(kCacheFile))
            return folder.absolutePath();
    } while (folder.cdUp());
    qFatal("the test program does not run inside a build tree: no CMakeCache.txt above %s",
           qPrintable(QCoreApplication::applicationDirPath()));
    return {};
}

QString FindSourceTree(const QString& buildTree)
{
    QFile cache(buildTree + u'/' + kCacheFile);
    if (cache.open(QIODevice::ReadOnly)) {
        while (!cache.atEnd()) {
            const QByteArray line = cache.readLine().trimmed();
            if (line.startsWith(kSourceEntry))
                return QString::fromUtf8(line.mid(kSourceEntry.size()));
        }
    }
    qFatal("%s names no source tree", qPrintable(cache.fileName()));
    return {};
}

const QString& BuildTree()
{
    static const QString tree = FindBuildTree();
    return tree;
}

// The tree's path joined with the relative one, a closing '/' kept for callers that append a name.
QString Join(const QString& tree, const QString& relative)
{
    const QString path = QDir::cleanPath(tree + u'/' + relative);
    return relative.endsWith(u'/') ? path + u'/' : path;
}

}  // namespace

QString BuildTreePath(const QString& relative)
{
    return Join(BuildTree(), relative);
}

QString SourceTreePath(const QString& relative)
{
    static const QString tree = FindSourceTree(BuildTree());
    return Join(tree, relative);
}

QString ScreenshotFolder()
{
    return BuildTreePath(QStringLiteral("screenshots"));
}

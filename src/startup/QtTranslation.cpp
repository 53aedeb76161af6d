#include "QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace sorvane {

QString QtTranslation::default_folder()
{
#ifdef _WIN32
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
#else
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
}

bool QtTranslation::install(QCoreApplication& app, const QString& folder)
{
    // qtbase holds every text the window can show; qt_zh_CN is the older
    // catalogue that includes it, for a folder that has only that one.
    for (const QString& name : {QStringLiteral("qtbase_zh_CN.qm"), QStringLiteral("qt_zh_CN.qm")}) {
        const QString path = QDir(folder).filePath(name);
        // Looked up first: QTranslator::load would fall back to shorter
        // names (qtbase_zh.qm, qtbase.qm) of other languages.
        if (folder.isEmpty() || !QFileInfo(path).isFile())
            continue;
        auto translator = std::make_unique<QTranslator>(&app);
        if (translator->load(path) && QCoreApplication::installTranslator(translator.get())) {
            translator.release();  // owned by the application object
            return true;
        }
    }
    return false;
}

}  // namespace sorvane

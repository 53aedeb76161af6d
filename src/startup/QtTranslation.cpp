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
    // qtbase holds every text the window can show. qt_zh_CN includes it:
    // windeployqt writes all of Qt's catalogues into that one file, and
    // Qt's own folder has it as a catalogue that loads the others.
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

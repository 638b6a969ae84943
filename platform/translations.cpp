/*
 * Loads one Qt translator for the language LANG names from the locale folder beside the
 * executable, and installs it only when a catalogue loads.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>

namespace kx4 {

namespace {

QLocale requestedLocale()
{
    const QString lang = qEnvironmentVariable("LANG");
    // "C" and "POSIX" name no language; an encoding suffix, as in "de_DE.UTF-8", is cut off before
    // QLocale reads the name.
    if (!lang.isEmpty() && lang != QLatin1String("C") && lang != QLatin1String("POSIX"))
        return QLocale(lang.section(QLatin1Char('.'), 0, 0));
    return QLocale::system();
}

} // namespace

void InstallTranslations(QCoreApplication &app)
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("locale"));
    if (!QDir(folder).exists())
        return;
    auto *translator = new QTranslator(&app);
    if (translator->load(requestedLocale(), QStringLiteral("default"), QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace kx4

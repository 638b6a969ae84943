/*
 * Gives each menu caption without an access key one at run time, level by level: WithAccessKeys
 * first reserves the keys the siblings already mark, then gives each unmarked, non-empty caption
 * its first letter or digit not yet taken, and assignLevel writes the results back and recurses
 * into submenus.
 */
#include "accesskeys.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStringList>

namespace kx4 {

namespace {

QChar accessKeyOf(const QString &caption)
{
    // Each "&&" is a literal ampersand, so the search resumes past it: "Save &&As &View" gives V,
    // and a trailing "&" gives nothing.
    for (qsizetype i = caption.indexOf(QLatin1Char('&')); i >= 0 && i + 1 < caption.size();
         i = caption.indexOf(QLatin1Char('&'), i + 2)) {
        if (caption[i + 1] != QLatin1Char('&'))
            return caption[i + 1].toUpper();
    }
    return {};
}

QString withKey(const QString &caption, QSet<QChar> &taken)
{
    // Keys compare in upper case, so "Exit" with E taken becomes "E&xit"; a caption with nothing
    // free stays as it is.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar key = caption[i].toUpper();
        if (caption[i].isLetterOrNumber() && !taken.contains(key)) {
            taken.insert(key);
            return QString(caption).insert(i, QLatin1Char('&'));
        }
    }
    return caption;
}

void assignLevel(const QList<QAction *> &actions)
{
    QStringList captions;
    for (const QAction *action : actions)
        captions << action->text();
    const QStringList keyed = WithAccessKeys(captions);
    for (qsizetype i = 0; i < actions.size(); ++i) {
        actions[i]->setText(keyed[i]);
        if (QMenu *sub = actions[i]->menu())
            assignLevel(sub->actions());
    }
}

} // namespace

QStringList WithAccessKeys(const QStringList &captions)
{
    QSet<QChar> taken;
    for (const QString &caption : captions)
        if (const QChar key = accessKeyOf(caption); !key.isNull())
            taken.insert(key);
    QStringList result;
    for (const QString &caption : captions)
        result << (accessKeyOf(caption).isNull() && !caption.isEmpty() ? withKey(caption, taken) : caption);
    return result;
}

void AssignAccessKeys(QMenuBar &menuBar)
{
    assignLevel(menuBar.actions());
}

} // namespace kx4

/*
 * Gives each window menu action its keys from one table. An action gets either the desktop's
 * standard bindings for a key role, topped up with the program's own where those are missing, or
 * one fixed program key alone.
 */
#include "mainwindow/menukeys.h"

#include <QAction>
#include <QKeySequence>

#include <utility>

namespace kx4 {

namespace {

// The desktop's keys first, then `more` where the desktop has not got them (Windows has no Quit
// key): a key given twice would be ambiguous and trigger nothing.
QList<QKeySequence> standard(QKeySequence::StandardKey key, const QList<QKeySequence> &more = {})
{
    // On a platform that binds nothing to `key`, the list holds only `more`, which may be empty.
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    for (const QKeySequence &sequence : more)
        if (!keys.contains(sequence))
            keys << sequence;
    return keys;
}

} // namespace

void AssignMenuKeys(const MenuKeyItems &items)
{
    // Entries written as a braced list skip the desktop's bindings and get exactly that one key.
    const std::pair<QAction *, QList<QKeySequence>> keys[] = {
        {items.saveView, standard(QKeySequence::Save)},
        {items.exit, standard(QKeySequence::Quit, {QKeySequence(Qt::CTRL | Qt::Key_Q)})},
        {items.clearView, {QKeySequence(Qt::CTRL | Qt::Key_L)}},
        {items.zoomIn, standard(QKeySequence::ZoomIn, {QKeySequence(Qt::CTRL | Qt::Key_Equal)})},
        {items.zoomOut, standard(QKeySequence::ZoomOut)},
        {items.normalSize, {QKeySequence(Qt::CTRL | Qt::Key_0)}},
        {items.connect, {QKeySequence(Qt::CTRL | Qt::Key_K)}},
        {items.setup, {QKeySequence(Qt::CTRL | Qt::Key_Comma)}},
        {items.find, standard(QKeySequence::Find)},
        {items.findNext, standard(QKeySequence::FindNext)},
        {items.findPrevious, standard(QKeySequence::FindPrevious)},
        {items.glance, {QKeySequence(Qt::Key_F9)}},
        {items.undoClear, standard(QKeySequence::Undo)},
        {items.cut, standard(QKeySequence::Cut)},
        {items.copy, standard(QKeySequence::Copy)},
        {items.paste, standard(QKeySequence::Paste)},
        {items.selectAll, standard(QKeySequence::SelectAll)},
        {items.showHex, {QKeySequence(Qt::CTRL | Qt::Key_H)}},
    };
    // setShortcuts replaces whatever keys the action had, so a second call leaves only this
    // table's keys.
    for (const auto &[action, sequences] : keys)
        action->setShortcuts(sequences);
}

} // namespace kx4

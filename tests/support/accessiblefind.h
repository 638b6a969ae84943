#pragma once
// What a screen reader finds in a window: the first element of the accessibility tree that
// answers a question, a value by its row's name, and the signal bars' description.

#include <QAccessible>
#include <QString>
#include <QWidget>

#include <functional>

inline QAccessibleInterface *FindAccessible(QAccessibleInterface *at,
                                            const std::function<bool(QAccessibleInterface *)> &is)
{
    if (!at)
        return nullptr;
    if (is(at))
        return at;
    for (int i = 0; i < at->childCount(); ++i)
        if (QAccessibleInterface *found = FindAccessible(at->child(i), is))
            return found;
    return nullptr;
}

// A value as a screen reader finds it: the element named after its row that carries a value.
inline QAccessibleInterface *AccessibleRow(QWidget &window, const QString &name)
{
    return FindAccessible(QAccessible::queryAccessibleInterface(&window), [&name](QAccessibleInterface *i) {
        return i->text(QAccessible::Name) == name && !i->text(QAccessible::Description).isEmpty();
    });
}

inline QString AccessibleValue(QWidget &window, const QString &name)
{
    QAccessibleInterface *found = AccessibleRow(window, name);
    return found ? found->text(QAccessible::Description) : QStringLiteral("<no row %1>").arg(name);
}

inline QString AccessibleBars(QWidget &window)
{
    QAccessibleInterface *bars = FindAccessible(QAccessible::queryAccessibleInterface(&window), [](QAccessibleInterface *i) {
        return i->text(QAccessible::Name) == QStringLiteral("Signal bars");
    });
    return bars ? bars->text(QAccessible::Description) : QStringLiteral("<no bars>");
}

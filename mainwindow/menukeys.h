#pragma once
// The keys of the window's menu items, in one table: the desktop's standard key where it has
// one (Save, Quit, Zoom In, Zoom Out), then the program's own. Every key shows in its menu.
//   Save View As...  Save (Ctrl+S)        Exit         Quit, else Ctrl+Q
//   Clear View       Ctrl+L               Zoom In      ZoomIn (Ctrl++), and Ctrl+=
//   Zoom Out         ZoomOut (Ctrl+-)     Normal Size  Ctrl+0
//   Connect          Ctrl+K               Setup...     Ctrl+, (Ctrl+Shift+S is Save As elsewhere)
//   Find...          Find (Ctrl+F)        Find Next    FindNext (F3)
//   Find Previous    FindPrevious (Shift+F3)
//   NMEA at a Glance F9 (a side panel's key in the desktop's own programs; Ctrl+G is Find Next there)
//   Undo Clear View  Undo (Ctrl+Z)        Cut          Cut (Ctrl+X)
//   Copy             Copy (Ctrl+C)        Paste        Paste (Ctrl+V)
//   Select All       SelectAll (Ctrl+A)    Show Bytes as Hex   Ctrl+H
// The view takes its editing keys itself while it has the focus (so does the find field); the
// items' keys act when the focus is elsewhere.

class QAction;

namespace kx4 {

struct MenuKeyItems {
    QAction *saveView, *exit, *clearView, *zoomIn, *zoomOut, *normalSize, *connect, *setup;
    QAction *find, *findNext, *findPrevious;
    QAction *glance;
    QAction *undoClear, *cut, *copy, *paste, *selectAll;
    QAction *showHex;
};

void AssignMenuKeys(const MenuKeyItems &items);

} // namespace kx4

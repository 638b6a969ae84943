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

class QAction;

struct MenuKeyItems {
    QAction *saveView, *exit, *clearView, *zoomIn, *zoomOut, *normalSize, *connect, *setup;
    QAction *find, *findNext, *findPrevious;
    QAction *glance;
};

void AssignMenuKeys(const MenuKeyItems &items);

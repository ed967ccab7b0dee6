#pragma once

#include <QList>
#include <QQuickItem>
#include <QStringList>

// The screens as a screen reader finds them, read through the accessibility
// tree (QAccessible), and what it finds wrong there. One line per fault:
//   - a control (a button, a switch, a field, a list's row, a menu entry)
//     that gives the reader no name to read;
//   - something a user can tap (a button, or an item with a tap area: a
//     MouseArea that takes clicks, a TapHandler) that the reader cannot
//     press: neither it nor the item it lies in is a control of the tree
//     with a "Press" (or "Toggle") action that does something;
//   - two controls of one screen that the reader names alike, so that the
//     user cannot tell which is which.
// Each root is one screen: names are told apart within it. The tree is
// made on the first call, as when a reader starts listening.
QStringList readerFaults(const QList<QQuickItem *> &screens);

// The control the reader finds by the name it reads, on the screens under
// `screens`, pressed as the reader presses it: its "Press" action, or its
// "Toggle" when it has no press. False when no control of the tree has that
// name or it offers neither.
bool readerPress(const QList<QQuickItem *> &screens, const QString &name);

#pragma once

class QWidget;
class QWindow;

// Keeps `dialog` above `parent`, a window of another process (the app's),
// the way a dialog of that window would stay. Nothing without a parent.
void stayAbove(QWidget &dialog, QWindow *parent);

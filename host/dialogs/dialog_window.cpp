#include "dialog_window.h"

#include <QWidget>
#include <QWindow>

void stayAbove(QWidget &dialog, QWindow *parent) {
    if (!parent)
        return;
    // The native window must exist before it can be given a parent; the
    // desktop's own file dialogs take the parent from it too.
    dialog.winId();
    if (QWindow *window = dialog.windowHandle())
        window->setTransientParent(parent);
}

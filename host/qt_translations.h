#pragma once

#include <QString>

// Folder of the catalogues installed with Qt (qtbase_fr.qm and the others).
QString qtTranslationsDirectory();

// Makes Qt's own texts French: the buttons, titles and labels of the file,
// print and page set-up dialogs, and of the standard dialog buttons. The
// application's texts are French already. Returns false, and leaves Qt in
// English, when the French catalogues are not in `directory`.
bool installQtTranslations(const QString &directory = qtTranslationsDirectory());

#pragma once
// Message catalogues for the texts of Qt and of the serial settings dialog. A catalogue
// "default_<language>.qm" is looked for in a "locale" folder beside the program, for the
// language named by LANG, else the system's. None ships; the program's own texts are never
// translated.

class QCoreApplication;

namespace kx4 {

void InstallTranslations(QCoreApplication &app);

} // namespace kx4

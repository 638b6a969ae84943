#pragma once
// TComSetupFrm: the port settings dialog, fixed-size. A pure mapper between its six lists and a
// TComPortSettings value: it shows the given settings, and on OK Result() holds the choices.
// All lists but the port's are filled from the setting tables (serial/settingentries.h). The
// port field is wide enough for a stable device link and shows the whole text as its tool tip.

#include "serial/comport.h"
#include "serial/comsettings.h"

#include <QDialog>
#include <QStringList>

#include <memory>

namespace kx4 {

namespace Ui { class TComSetupFrm; }

class TComSetupFrm final : public QDialog {
    Q_OBJECT
public:
    // `ports` are the system's ports; they are shown sorted case-insensitively. The port
    // field is editable, so an unlisted device path can be typed, and a current port that is
    // not listed is shown as it is.
    TComSetupFrm(const QStringList &ports, const TComPortSettings &current, QWidget *parent = nullptr);
    ~TComSetupFrm() override;

    // The current settings with the six choices applied.
    TComPortSettings Result() const;

private:
    void showSettings();

    std::unique_ptr<Ui::TComSetupFrm> m_ui;
    TComPortSettings m_current;
};

// The dialog as the port component shows it (TComPort::SetSetupDialog): modal, centred on the
// screen.
TComPort::SetupDialog ComSetupDialog();

} // namespace kx4

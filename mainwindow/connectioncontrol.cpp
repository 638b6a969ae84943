// The operator's control of the port and the once-a-second status line. Every opening, closing
// and reconfiguring drops the partial line and any partial marker run, so a run cut by it
// never completes after the port is reopened.

#include "Unit1.h"

#include "platform/exceptions.h"

void TForm1::Connect1Click(QObject *)
{
    ReceiveState &state = Unit1State();
    if (ComPort1.Connected()) {
        closePort();
        showClosed();
        return;
    }
    state.receiving = 0;
    state.ResetLineAndMarkers();
    ComPort1.Open();
    ComPort1.ClearBuffer(true, true); // what arrived before the open settled is dropped
    Connect1->setText(kCaptionDisconnect);
    Label1->setText(kStatusConnected);
}

void TForm1::Setup1Click(QObject *)
{
    ReceiveState &state = Unit1State();
    if (ComPort1.Connected()) {
        closePort();
        state.ResetLineAndMarkers();
        Connect1->setText(kCaptionConnect);
    } else {
        state.ResetLineAndMarkers();
    }
    // The status line and the receiving flag are left to the timer.
    ComPort1.ShowSetupDialog();
}

void TForm1::Exit1Click(QObject *)
{
    if (ComPort1.Connected())
        closePort();
    close();
}

void TForm1::FormClose(QObject *)
{
    if (ComPort1.Connected())
        closePort();
}

void TForm1::Timer1Timer(QObject *)
{
    ReceiveState &state = Unit1State();
    if (state.receiving) {
        state.receiving = 0;
        Label1->setText(kStatusReceiving);
    } else if (ComPort1.Connected()) {
        Label1->setText(kStatusConnected);
    } else {
        Label1->setText(kStatusNotConnected);
    }
}

// The device went away: the port is closed already. Logged once; the window returns to the
// closed state so the operator can connect again when the device is back.
void TForm1::ComPort1ConnectionLost(QObject *, int ErrorCode)
{
    AppException(&ComPort1, EComPort("Connection to the port was lost", ErrorCode));
    showClosed();
}

// After a disconnect: no partial line or marker run survives, and the window says so at once.
void TForm1::showClosed()
{
    ReceiveState &state = Unit1State();
    state.ResetLineAndMarkers();
    Connect1->setText(kCaptionConnect);
    Label1->setText(kStatusNotConnected);
    state.receiving = 0;
}

// A port whose driver refuses the purge is closed all the same: the refusal is logged and the
// close goes on, or a vanished device would keep the port, and the window, open for good.
void TForm1::closePort()
{
    purgeBeforeClose();
    ComPort1.Close();
}

void TForm1::purgeBeforeClose()
{
    try {
        ComPort1.ClearBuffer(true, true);
    } catch (const Exception &e) {
        AppException(&ComPort1, e);
    }
}

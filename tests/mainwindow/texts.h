#pragma once
// The window's fixed texts as the operator reads them, spelled out here rather than taken from
// the product's own constants, so that a changed letter in the product fails a test.

#include <QString>

namespace literal {

inline const QString kStatusReceiving = QStringLiteral("Status: Connected and receiving.");
inline const QString kStatusConnected = QStringLiteral("Status: Connected but not receiving.");
inline const QString kStatusNotConnected = QStringLiteral("Status: Not connected and not receiving.");
inline const QString kCaptionConnect = QStringLiteral("&Connect");
inline const QString kCaptionDisconnect = QStringLiteral("&Disconnect");
inline const QString kAboutText = QStringLiteral("Version 2 by www.vantrel.example, Winter 2009!");

} // namespace literal

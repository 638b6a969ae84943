#pragma once
// File names as the system has them: bytes, UTF-8 by convention but not by rule. A link named
// with the bytes \xff\xfe is a valid name that Qt's QFile::decodeName turns into two U+FFFD,
// after which QFile::encodeName leads to another name, or to none. So names that come from
// the system as bytes (the command line) are decoded here without loss: valid UTF-8 as it
// reads, every byte that is not part of it as the lone surrogate U+DC80 + byte (as Python's
// "surrogateescape" does), which no valid UTF-8 name can give; encoding turns those back into
// the bytes. Such a name shows as replacement characters, and opens what it names.
//
// Functions
//   DecodeFileName(bytes)  the name as text, every byte kept.
//   EncodeFileName(name)   the bytes DecodeFileName came from; text from elsewhere as UTF-8.
//   NameOnDisk(path)       a path as Qt's file dialogs give it (every byte that is not UTF-8 a
//                          U+FFFD) with each folder and file that the system holds under other
//                          bytes found again among its folder's names and decoded as above;
//                          a name it does not hold (a new file) stays as given.
//   FileExists(path)       whether the path's bytes name a file (a link: its target).

#include <QByteArray>
#include <QString>

namespace kx4 {

QString DecodeFileName(const QByteArray &bytes);
QByteArray EncodeFileName(const QString &name);
QString NameOnDisk(const QString &path);
bool FileExists(const QString &path);

} // namespace kx4

// Private-profile functions over ini files: sections and keys compared without case.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kostmo {

// Value of `key` in `section` of `file`, at most 255 characters; `defaultValue` when the file,
// the section or the key is missing (or the file cannot be read).
QString getProfileString(const QString& section, const QString& key, const QString& defaultValue, const QString& file);

// Writes `key`=`value` into `section`, creating the file, the section or the key as needed;
// every other line stays as it was. The file is replaced in one step, or stays as it was. False
// on failure, with `error` set when the file could not be read or written.
bool writeProfileString(const QString& section, const QString& key, const QString& value, const QString& file,
                        QString* error = nullptr);

// Where ko20.ini is: `given` (the command line's --ini) when not empty, else $KOSTMO_INI, else
// ko20.ini in the user's configuration directory.
QString locateIniFile(const QString& given);
// The same for a command line that may hold "--ini FILE" (or "--ini=FILE") among other
// arguments, which are not looked at.
QString locateIniFile(const QStringList& arguments);

// Test seam: while set, reading an existing settings file fails when the predicate says so for
// its path, as an unreadable file does. An empty function switches it off.
void setProfileReadFault(std::function<bool(const QString& file)> fault);

} // namespace kostmo

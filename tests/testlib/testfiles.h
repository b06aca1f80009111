// Whole files, for tests.
#pragma once

#include <QByteArray>
#include <QString>

namespace kostmo::test {

// Writes `bytes` into `path` (through a link, replacing what was there); fails the test when the
// file cannot be opened.
void writeFile(const QString& path, const QByteArray& bytes);

// The bytes of `path`; "<missing>" when it cannot be read.
QByteArray fileBytes(const QString& path);

// Overwrites the page of the database file `path` that holds `marker` (its first occurrence)
// as a stray write would; fails the test when the marker is not in the file.
void overwritePageHolding(const QString& path, const QByteArray& marker);

} // namespace kostmo::test

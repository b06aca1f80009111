// The local socket that hands the files of a second start to the running program: two channel
// objects talking over a real socket.
#include "app/ui/programchannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace kostmo;

namespace {

// Everything the channel reported within a short while.
QList<QStringList> received(QSignalSpy& spy, int waitMs = 200)
{
    QTest::qWait(waitMs);
    QList<QStringList> out;
    for (const QList<QVariant>& call : spy)
        out << call.at(0).toStringList();
    return out;
}

// Writes `bytes` to the channel of `dir` as a foreign program would; true when it answered "ok".
bool sendRaw(const QString& dir, const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(ProgramChannel::socketName(dir));
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(bytes);
    socket.flush();
    QByteArray answer;
    for (int i = 0; i < 20 && socket.state() == QLocalSocket::ConnectedState && answer.size() < 3; ++i) {
        QTest::qWait(20);
        answer += socket.readAll();
    }
    return answer.startsWith("ok");
}

QByteArray frame(const QByteArray& payload)
{
    QByteArray length(4, '\0');
    qToBigEndian(quint32(payload.size()), length.data());
    return length + payload;
}

} // namespace

TEST(ProgramChannel, HandsTheFilesOverAsTheyAre)
{
    QTemporaryDir dir;
    ProgramChannel running;
    ASSERT_TRUE(running.listen(dir.path()));
    EXPECT_EQ(ProgramChannel::socketName(dir.path()), QDir(dir.path()).filePath(QStringLiteral("kostmo.sock")));
    QSignalSpy spy(&running, &ProgramChannel::filesReceived);

    const QStringList files{QStringLiteral("/home/anna/Süß & sauer.mmf"), QStringLiteral("/tmp/zwei\nzeilig.MMF"),
                            QStringLiteral("/tmp/ohne Endung")};
    EXPECT_TRUE(ProgramChannel::send(dir.path(), files));
    EXPECT_EQ(received(spy), QList<QStringList>{files});

    // A second call is a second hand-over; the same directory spelled with a trailing slash
    // reaches the same program.
    EXPECT_TRUE(ProgramChannel::send(dir.path() + QLatin1Char('/'), {QStringLiteral("/tmp/drei.mmf")}));
    EXPECT_EQ(received(spy), (QList<QStringList>{files, {QStringLiteral("/tmp/drei.mmf")}}));
}

TEST(ProgramChannel, NobodyListensOrAnotherDirectory)
{
    QTemporaryDir a;
    QTemporaryDir b;
    EXPECT_FALSE(ProgramChannel::send(a.path(), {QStringLiteral("/tmp/x.mmf")}, 100));

    ProgramChannel running;
    ASSERT_TRUE(running.listen(a.path()));
    QSignalSpy spy(&running, &ProgramChannel::filesReceived);
    EXPECT_FALSE(ProgramChannel::send(b.path(), {QStringLiteral("/tmp/x.mmf")}, 100));
    EXPECT_TRUE(received(spy, 50).isEmpty());
}

// A crashed run leaves its socket file behind; the next run holding the lock takes the name over.
TEST(ProgramChannel, ASocketLeftByACrashIsTakenOver)
{
    QTemporaryDir dir;
    const QString name = ProgramChannel::socketName(dir.path());
    {
        QFile left(name);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(ProgramChannel::send(dir.path(), {QStringLiteral("/tmp/x.mmf")}, 100));
    ProgramChannel running;
    ASSERT_TRUE(running.listen(dir.path()));
    QSignalSpy spy(&running, &ProgramChannel::filesReceived);
    EXPECT_TRUE(ProgramChannel::send(dir.path(), {QStringLiteral("/tmp/x.mmf")}));
    EXPECT_EQ(received(spy).size(), 1);
}

// A program directory whose socket path would be too long gets a name in the temporary folder.
TEST(ProgramChannel, LongDirectoryNames)
{
    QTemporaryDir base;
    const QString deep = base.filePath(QString(120, QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString name = ProgramChannel::socketName(deep);
    EXPECT_LE(QFile::encodeName(name).size(), 100);
    EXPECT_TRUE(name.startsWith(QDir::tempPath())) << name.toStdString();
    EXPECT_NE(name, ProgramChannel::socketName(base.path() + QStringLiteral("/") + QString(119, QLatin1Char('d'))));

    ProgramChannel running;
    ASSERT_TRUE(running.listen(deep));
    QSignalSpy spy(&running, &ProgramChannel::filesReceived);
    EXPECT_TRUE(ProgramChannel::send(deep, {QStringLiteral("/tmp/x.mmf")}));
    EXPECT_EQ(received(spy).size(), 1);
}

// What is not a message of a second start is turned away without a file reaching the program;
// relative paths, which the running program would resolve in its own directory, are left out.
TEST(ProgramChannel, ForeignMessagesAreTurnedAway)
{
    QTemporaryDir dir;
    ProgramChannel running;
    ASSERT_TRUE(running.listen(dir.path()));
    QSignalSpy spy(&running, &ProgramChannel::filesReceived);

    struct Case {
        const char* name;
        QByteArray bytes;
        bool confirmed;
    };
    QByteArray huge(4, '\0');
    qToBigEndian(quint32(1) << 30, huge.data());
    const Case cases[] = {
        {"other header", frame(QByteArrayLiteral("GET / HTTP/1.0\n/tmp/x.mmf")), false},
        {"too long", huge + QByteArray(1000, 'x'), false},
        {"more than announced", frame(QByteArrayLiteral("kostmo-dateien 1\n/tmp/x.mmf")) + "zugabe", false},
        {"unterminated", frame(QByteArrayLiteral("kostmo-dateien 1\n/tmp/x.mmf")), false},
        {"relative only", frame(QByteArrayLiteral("kostmo-dateien 1\nx.mmf\0../y.mmf\0")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sendRaw(dir.path(), c.bytes), c.confirmed);
    }
    EXPECT_TRUE(received(spy, 50).isEmpty());
    // The channel still serves a real second start.
    EXPECT_TRUE(ProgramChannel::send(dir.path(), {QStringLiteral("/tmp/x.mmf"), QStringLiteral("relativ.mmf")}));
    EXPECT_EQ(received(spy), QList<QStringList>{QStringList{QStringLiteral("/tmp/x.mmf")}});
}

// The socket is the user's own: no access for group or others.
TEST(ProgramChannel, OnlyTheUserMayConnect)
{
    QTemporaryDir dir;
    ProgramChannel running;
    ASSERT_TRUE(running.listen(dir.path()));
    const QFileInfo socket(ProgramChannel::socketName(dir.path()));
    ASSERT_TRUE(socket.exists());
    EXPECT_FALSE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther))
        << std::hex << int(socket.permissions());
}

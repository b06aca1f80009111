// The local socket between a second start and the running program.
#include "app/ui/programchannel.h"

#include "app/programlock.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <memory>
#include <optional>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kostmo {

namespace {

// A message: its length (4 bytes, big-endian), then the header and each path followed by a NUL.
const QByteArray kHeader = QByteArrayLiteral("kostmo-dateien 1\n");
const QByteArray kConfirmation = QByteArrayLiteral("ok\n");
constexpr quint32 kMaxMessage = 1 << 20;
constexpr int kIdleMs = 10000;
// sun_path holds 108 bytes on Linux, 104 elsewhere, the closing NUL included.
constexpr qsizetype kMaxSocketPath = 100;

QByteArray encode(const QStringList& files)
{
    QByteArray payload = kHeader;
    for (const QString& file : files)
        payload += QFile::encodeName(file) + '\0';
    QByteArray message(4, '\0');
    qToBigEndian(quint32(payload.size()), message.data());
    return message + payload;
}

// The absolute paths of a message; nothing when it is no message of ours.
std::optional<QStringList> decode(const QByteArray& payload)
{
    if (!payload.startsWith(kHeader) || (payload.size() > kHeader.size() && !payload.endsWith('\0')))
        return std::nullopt;
    QStringList files;
    const QList<QByteArray> parts = payload.mid(kHeader.size()).split('\0');
    for (const QByteArray& part : parts) {
        const QString file = QFile::decodeName(part);
        // A relative path would be taken from this program's current directory, not the sender's.
        if (!part.isEmpty() && QDir::isAbsolutePath(file))
            files << file;
    }
    return files;
}

// The other end of `socket` runs as the same user as this program.
bool sameUser(QLocalSocket* socket)
{
#ifdef Q_OS_LINUX
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == geteuid();
#else
    // The socket's access rights keep other users out (UserAccessOption).
    Q_UNUSED(socket);
    return true;
#endif
}

} // namespace

ProgramChannel::ProgramChannel(QObject* parent) : QObject(parent) {}

ProgramChannel::~ProgramChannel() = default;

QString ProgramChannel::socketName(const QString& programDir)
{
    const QDir dir(programDir.isEmpty() ? QDir::currentPath() : programDir);
    const QString beside =
        QFileInfo(ProgramLock::lockFilePath(dir.absolutePath())).dir().absoluteFilePath(QStringLiteral("kostmo.sock"));
    if (QFile::encodeName(beside).size() <= kMaxSocketPath)
        return beside;
    const QString canonical = dir.canonicalPath().isEmpty() ? dir.absolutePath() : dir.canonicalPath();
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QDir(QDir::tempPath()).absoluteFilePath(QStringLiteral("kostmo-%1.sock").arg(QString::fromLatin1(hash)));
}

bool ProgramChannel::listen(const QString& programDir)
{
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = socketName(programDir);
    // The caller holds the lock: a socket standing there is a crashed run's.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &ProgramChannel::takeConnections);
    return true;
}

bool ProgramChannel::isListening() const
{
    return m_server && m_server->isListening();
}

void ProgramChannel::takeConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!sameUser(socket)) {
            socket->abort();
            continue;
        }
        // A caller that sends nothing is not waited for.
        QTimer::singleShot(kIdleMs, socket, [socket] { socket->abort(); });
        readFrom(socket);
    }
}

void ProgramChannel::readFrom(QLocalSocket* socket)
{
    auto received = std::make_shared<QByteArray>();
    auto read = [this, socket, received] {
        if (socket->state() != QLocalSocket::ConnectedState)
            return;
        *received += socket->readAll();
        if (received->size() < 4)
            return;
        const quint32 length = qFromBigEndian<quint32>(received->constData());
        if (length > kMaxMessage || quint32(received->size() - 4) > length) {
            socket->abort();
            return;
        }
        if (quint32(received->size() - 4) < length)
            return;
        const std::optional<QStringList> files = decode(received->mid(4));
        received->clear();
        if (!files) {
            socket->abort();
            return;
        }
        socket->write(kConfirmation);
        socket->flush();
        socket->disconnectFromServer();
        // After this handler: the files may open dialogs that turn the event loop.
        if (!files->isEmpty())
            QMetaObject::invokeMethod(
                this, [this, list = *files] { Q_EMIT filesReceived(list); }, Qt::QueuedConnection);
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    if (socket->bytesAvailable() > 0)
        read();
}

bool ProgramChannel::send(const QString& programDir, const QStringList& files, int connectMs, int replyMs)
{
    const QString name = socketName(programDir);
    QLocalSocket socket;
    // The running program may still be on its way to listening.
    const QDeadlineTimer connectBy(connectMs);
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(int(std::max<qint64>(1, connectBy.remainingTime()))))
            break;
        socket.abort();
        if (connectBy.hasExpired())
            return false;
        QThread::msleep(50);
    }
    if (!sameUser(&socket))
        return false;

    socket.write(encode(files));
    // The answer may come from this very thread (a program that hands files to itself).
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        if (socket.bytesAvailable() >= kConfirmation.size())
            loop.quit();
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    timeout.start(replyMs);
    if (socket.bytesAvailable() < kConfirmation.size())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return socket.read(kConfirmation.size()) == kConfirmation;
}

} // namespace kostmo

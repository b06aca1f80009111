// Hands the files of a second start to the program already running on a program directory,
// over a local socket beside its lock file.
#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace kostmo {

class ProgramChannel : public QObject {
    Q_OBJECT
public:
    explicit ProgramChannel(QObject* parent = nullptr);
    ~ProgramChannel() override;

    // The socket of `programDir` (the current directory when empty): kostmo.sock beside the lock
    // file, or, where that path is too long for a local socket, a name made from the directory
    // in the temporary folder.
    static QString socketName(const QString& programDir);

    // Takes the files of other starts on `programDir`. Only for the run that holds the
    // directory's lock: a socket left behind by a crashed run is removed first. Only programs of
    // the same user get through. False when the socket cannot be made.
    bool listen(const QString& programDir);
    bool isListening() const;

    // Sends `files` (absolute paths) to the program listening on `programDir` and waits, turning
    // the event loop, until it confirms them. False when none listens within `connectMs` or
    // none confirms within `replyMs`.
    static bool send(const QString& programDir, const QStringList& files, int connectMs = 2000, int replyMs = 10000);

Q_SIGNALS:
    // The files another start handed over.
    void filesReceived(const QStringList& files);

private:
    void takeConnections();
    void readFrom(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
};

} // namespace kostmo
